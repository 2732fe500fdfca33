/*
 * Decides whether a catalogue database can be used, either as a candidate file by path or as an
 * already open connection. check() opens the file read-only and runs its tests in sequence, from
 * the integrity check to the fragrance row; the first failure fills in the reason and ends it.
 * probe() makes a shorter pass over an open connection. Both rely on missingTable(), which
 * compares the database's table names with requiredTables(), and both take SQLite's message from
 * the connection straight after the failing call.
 */
#include "store/CatalogueCheck.h"

#include "store/SqliteHandles.h"

#include <QFile>
#include <QFileInfo>

namespace kivo {

namespace {

QString errorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// True when the file at `db` is no SQLite database at all.
bool notADatabase(sqlite3* db)
{
    // The code belongs to the latest call on this connection, so ask before running anything else
    // on it.
    return sqlite3_errcode(db) == SQLITE_NOTADB;
}

// Returns the first required table that the schema lacks, or a null string when none is missing.
// If the schema query cannot be prepared, the list stays empty and data_update is returned.
QString missingTable(sqlite3* db)
{
    QStringList present;
    if (OwnedStatement st = prepareOwned(db, "select name from sqlite_master where type = 'table'")) {
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            present.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))));
        }
    }
    // data_update first: its absence has always been reported in these words.
    QStringList order = CatalogueCheck::requiredTables();
    // Moves data_update to the front of a copy of the list without leaving it there twice.
    order.removeAll(QStringLiteral("data_update"));
    order.prepend(QStringLiteral("data_update"));
    for (const QString& table : order) {
        if (!present.contains(table, Qt::CaseInsensitive)) {
            return table;
        }
    }
    return {};
}

}  // namespace

const QStringList& CatalogueCheck::requiredTables()
{
    // Built once, on the first call; callers share this one list by reference.
    static const QStringList tables{
        QStringLiteral("accord"),
        QStringLiteral("accord_fragrance_link"),
        QStringLiteral("accord_type"),
        QStringLiteral("bottle_designer"),
        QStringLiteral("bottle_designer_fragrance_link"),
        QStringLiteral("brand"),
        QStringLiteral("client_profile"),
        QStringLiteral("consolidated_brand"),
        QStringLiteral("creative_direction"),
        QStringLiteral("data_update"),
        QStringLiteral("family"),
        QStringLiteral("fragrance"),
        QStringLiteral("gender"),
        QStringLiteral("note"),
        QStringLiteral("note_consolidated"),
        QStringLiteral("note_consolidated_fragrance_link"),
        QStringLiteral("owner"),
        QStringLiteral("perfumer"),
        QStringLiteral("perfumer_fragrance_link"),
        QStringLiteral("pyramid"),
        QStringLiteral("pyramid_fragrance_link"),
        QStringLiteral("pyramid_type"),
        QStringLiteral("recommendation"),
        QStringLiteral("story"),
        QStringLiteral("style"),
        QStringLiteral("style_recommendation"),
        QStringLiteral("sub_note"),
        QStringLiteral("supplier"),
        QStringLiteral("supplier_fragrance_link"),
    };
    return tables;
}

CatalogueVerdict CatalogueCheck::check(const QString& path)
{
    CatalogueVerdict verdict;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        verdict.reason = QStringLiteral("no new database");
        return verdict;
    }
    sqlite3* raw = nullptr;
    // Read-only mode never creates a missing file.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite can hand back a handle even when opening fails, and that handle must be closed too,
    // so it is owned before the result is looked at.
    OwnedConnection db(raw);
    if (opened != SQLITE_OK) {
        verdict.reason = QStringLiteral("can't open database: %1").arg(raw != nullptr ? errorOf(raw) : QStringLiteral("out of memory"));
        return verdict;
    }

    // SQLite reads the file only now; a file that is not a database fails here.
    OwnedStatement integrity = prepareOwned(db.get(), "PRAGMA integrity_check(1)");
    // The argument 1 makes SQLite stop at the first problem. A healthy file gives a single row
    // reading "ok"; otherwise the row describes the damage.
    const int stepped = integrity ? sqlite3_step(integrity.get()) : SQLITE_ERROR;
    if (stepped != SQLITE_ROW) {
        verdict.reason = notADatabase(db.get())
                             ? QStringLiteral("can't open database: %1").arg(errorOf(db.get()))
                             : QStringLiteral("new database failed the integrity check: %1").arg(errorOf(db.get()));
        return verdict;
    }
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(integrity.get(), 0)));
    if (result != QLatin1String("ok")) {
        verdict.reason = QStringLiteral("new database failed the integrity check: %1").arg(result);
        return verdict;
    }
    integrity.reset();

    if (const QString table = missingTable(db.get()); !table.isNull()) {
        verdict.reason = QStringLiteral("new database doesn't have the correct table: %1").arg(table);
        return verdict;
    }

    // The date is what tells a newer catalogue from an older one; without it
    // the same catalogue would be downloaded again at every start.
    OwnedStatement update = prepareOwned(db.get(), "select * from data_update");
    // Column 1 is the date. The type is tested first because sqlite3_column_double() would turn a
    // text such as "2024" into 2024; null, zero and negative dates are refused as well.
    if (!update || sqlite3_step(update.get()) != SQLITE_ROW || sqlite3_column_count(update.get()) < 2 ||
        (sqlite3_column_type(update.get(), 1) != SQLITE_INTEGER && sqlite3_column_type(update.get(), 1) != SQLITE_FLOAT) ||
        !(sqlite3_column_double(update.get(), 1) > 0)) {
        verdict.reason = QStringLiteral("new database has no update date");
        return verdict;
    }
    // Set before the fragrance test, so a refused verdict can still carry a date; callers must
    // look at accepted.
    verdict.lastUpdate = sqlite3_column_double(update.get(), 1);
    update.reset();

    OwnedStatement fragrance = prepareOwned(db.get(), "select 1 from fragrance limit 1");
    if (!fragrance || sqlite3_step(fragrance.get()) != SQLITE_ROW) {
        verdict.reason = QStringLiteral("new database has no fragrances");
        return verdict;
    }
    verdict.accepted = true;
    return verdict;
}

QString CatalogueCheck::probe(sqlite3* db)
{
    if (db == nullptr) {
        return QStringLiteral("no connection");
    }
    OwnedStatement master = prepareOwned(db, "select count(*) from sqlite_master");
    // Opening does not read the file, so this query is what brings a non-database or damaged
    // schema to light.
    if (!master || sqlite3_step(master.get()) != SQLITE_ROW) {
        return errorOf(db);
    }
    master.reset();
    if (const QString table = missingTable(db); !table.isNull()) {
        return QStringLiteral("the table %1 is missing").arg(table);
    }
    for (const QString& table : requiredTables()) {
        OwnedStatement first = prepareOwned(db, "select * from \"" + table.toUtf8() + "\" limit 1");
        const int stepped = first ? sqlite3_step(first.get()) : SQLITE_ERROR;
        // SQLITE_DONE means the table is empty, which is acceptable here, whereas check() refuses
        // an empty fragrance table.
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
            return QStringLiteral("the table %1 cannot be read: %2").arg(table, errorOf(db));
        }
    }
    return {};
}

}  // namespace kivo
