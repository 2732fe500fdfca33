#include "tools/catalogue/CheckCommand.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace kivo::tools {

namespace {

// Counts the rows of `table`; -1 when it cannot be read.
long long countRows(sqlite3* db, const char* table)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("select count(*) from ") + table;
    long long count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        count = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return count;
}

}  // namespace

int runCheck(const QStringList& args)
{
    if (args.size() != 1) {
        std::fputs("usage: kivo-catalogue check FILE\n", stderr);
        return 2;
    }
    const QString path = args.first();
    if (!QFileInfo(path).isFile()) {
        std::printf("refused: no new database (%s does not exist)\n", qUtf8Printable(path));
        return 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::printf("refused: can't open database\n");
        sqlite3_close(db);
        return 1;
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "select * from data_update", -1, &check, nullptr) != SQLITE_OK) {
        std::printf("refused: new database doesn't have the correct table\n");
        sqlite3_close(db);
        return 1;
    }
    if (sqlite3_step(check) == SQLITE_ROW && sqlite3_column_count(check) > 1) {
        const auto when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(sqlite3_column_double(check, 1) * 1000.0), Qt::UTC);
        std::printf("last update: %s\n", qUtf8Printable(when.toString(Qt::ISODate)));
    } else {
        std::printf("last update: none\n");
    }
    sqlite3_finalize(check);
    for (const char* table : {"fragrance", "brand", "family", "style", "note_consolidated", "recommendation"}) {
        const long long rows = countRows(db, table);
        if (rows < 0) {
            std::printf("%s: missing\n", table);
        } else {
            std::printf("%s: %lld rows\n", table, rows);
        }
    }
    sqlite3_close(db);
    std::printf("accepted\n");
    return 0;
}

}  // namespace kivo::tools
