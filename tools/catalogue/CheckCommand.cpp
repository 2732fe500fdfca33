/*
 * Runs the acceptance check on one file and prints either the refusal or, for an accepted file,
 * the catalogue's date and the row counts of six tables. CatalogueCheck decides first; runCheck
 * then opens the file again, read-only, and countRows queries it table by table. The verdict goes
 * to standard output and only the usage line to standard error.
 */
#include "tools/catalogue/CheckCommand.h"

#include "store/CatalogueCheck.h"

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
    // SQL cannot bind a table name as a parameter, so it is joined into the text; runCheck passes
    // literals from its own list.
    const QByteArray sql = QByteArray("select count(*) from ") + table;
    long long count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        count = sqlite3_column_int64(st, 0);
    }
    // Also reached after a failed prepare: finalizing a null statement is a no-op.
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
    const QString& path = args.first();
    const CatalogueVerdict verdict = CatalogueCheck::check(path);
    if (!verdict.accepted) {
        if (!QFileInfo(path).isFile()) {
            std::printf("refused: %s (%s does not exist)\n", qUtf8Printable(verdict.reason), qUtf8Printable(path));
        } else {
            std::printf("refused: %s\n", qUtf8Printable(verdict.reason));
        }
        return 1;
    }
    // lastUpdate is in seconds, so 1.5 becomes 1500 ms. The dereference relies on the refusal
    // branch above having returned.
    const auto when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*verdict.lastUpdate * 1000.0), Qt::UTC);
    std::printf("last update: %s\n", qUtf8Printable(when.toString(Qt::ISODate)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const char* table : {"fragrance", "brand", "family", "style", "note_consolidated", "recommendation"}) {
        std::printf("%s: %lld rows\n", table, countRows(db, table));
    }
    sqlite3_close(db);
    std::printf("accepted\n");
    return 0;
}

}  // namespace kivo::tools
