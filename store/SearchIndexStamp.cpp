#include "store/SearchIndexStamp.h"

#include "store/SqliteHandles.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <ctime>
#include <utility>

namespace kivo {

namespace {

// What the digest is made from: the searched and ordered columns of the
// fragrances, brands, brand groups and ingredients, the family and style
// lists, and the catalogue's schema and statistics (which decide the plans,
// and so the order of ties, of the kept lists).
constexpr const char* kDigestSqls[] = {
    "select id, name, fr_name, nl_name, de_name, eng_search, brand_search, stocked from fragrance order by id",
    "select id, name, eng_search, consolidated_brand_id from brand order by id",
    "select id, name from consolidated_brand order by id",
    "select id, name, fr_name, nl_name, de_name from note_consolidated order by id",
    "select rowid, family_id, fragrance_id, priority from family_recommendation order by rowid",
    "select rowid, style_id, fragrance_id, priority from style_recommendation order by rowid",
    "select type, name, tbl_name, sql from sqlite_schema order by name",
};
// Read when the catalogue has been analysed; a catalogue without it is
// digested without it.
constexpr const char* kStatsSql = "select tbl, idx, stat from sqlite_stat1 order by tbl, idx";

// A connection to an index file; null when it cannot be opened.
OwnedConnection openIndex(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    OwnedConnection owned(db);
    return result == SQLITE_OK ? std::move(owned) : nullptr;
}

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Adds one file's identity to `key`; a missing file adds only that it is
// missing. The change time of a file not older than `settledBefore` makes
// the identity unsettled.
bool addFile(const QString& path, qint64 settledBefore, QByteArray& key, bool& settled)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        key.append('-');
        return false;
    }
    const qint64 fields[] = {qint64(info.st_dev),          qint64(info.st_ino),
                             qint64(info.st_size),         nanoseconds(info.st_ctim),
                             nanoseconds(info.st_mtim)};
    key.append('+').append(reinterpret_cast<const char*>(fields), sizeof fields);
    settled = settled && nanoseconds(info.st_ctim) < settledBefore;
    return true;
}

QByteArray metaValue(sqlite3* db, const char* key)
{
    sqlite3_stmt* st = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, "select value from meta where key = ?1", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        value = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    return value;
}

bool setMetaValue(sqlite3* db, const char* key, const QByteArray& value)
{
    sqlite3_stmt* st = nullptr;
    const bool ok =
        sqlite3_prepare_v2(db, "insert or replace into meta values (?1, ?2)", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_bind_blob(st, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

}  // namespace

SearchIndexStamp::Identity SearchIndexStamp::identityOf(const QString& cataloguePath, const char* layout)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const qint64 settledBefore = nanoseconds(now) - kSettledMs * 1000000;
    Identity identity;
    identity.key = QByteArray(layout);
    identity.settled = true;
    if (!addFile(cataloguePath, settledBefore, identity.key, identity.settled)) {
        return {};
    }
    // Committed rows of a catalogue in write-ahead mode may stand in its log
    // until they are copied into the file.
    addFile(cataloguePath + QStringLiteral("-wal"), settledBefore, identity.key, identity.settled);
    return identity;
}

QByteArray SearchIndexStamp::digestOf(sqlite3* catalogue, const char* layout)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArrayView(layout));
    // Adds every row of `sql` to the digest; false when it cannot be read.
    const auto add = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(catalogue, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        digest.addData(QByteArrayView(sql));
        const int columns = sqlite3_column_count(st);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(st)) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column) {
                // The type and the length go in too, so NULL, "" and a moved
                // boundary between two texts all give other digests.
                const int type = sqlite3_column_type(st, column);
                const auto* text = sqlite3_column_blob(st, column);
                const int bytes = sqlite3_column_bytes(st, column);
                const int head[2] = {type, bytes};
                digest.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
                if (bytes > 0) {
                    digest.addData(QByteArrayView(static_cast<const char*>(text), bytes));
                }
            }
        }
        sqlite3_finalize(st);
        return result == SQLITE_DONE;
    };
    for (const char* sql : kDigestSqls) {
        if (!add(sql)) {
            return {};
        }
    }
    (void)add(kStatsSql);
    return digest.result();
}

SearchIndexStamp::Stored SearchIndexStamp::storedIn(const QString& indexPath)
{
    if (!QFile::exists(indexPath)) {
        return {};
    }
    const OwnedConnection index = openIndex(indexPath, SQLITE_OPEN_READONLY);
    if (!index) {
        return {};
    }
    return {metaValue(index.get(), "stamp"), metaValue(index.get(), "identity")};
}

bool SearchIndexStamp::write(sqlite3* index, const QByteArray& digest, const QByteArray& identity)
{
    return setMetaValue(index, "stamp", digest) && (identity.isEmpty() || setMetaValue(index, "identity", identity));
}

bool SearchIndexStamp::keepIdentity(const QString& indexPath, const QByteArray& identity)
{
    const OwnedConnection index = openIndex(indexPath, SQLITE_OPEN_READWRITE);
    return index && setMetaValue(index.get(), "identity", identity);
}

}  // namespace kivo
