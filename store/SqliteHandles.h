#pragma once

#include <QByteArray>

#include <sqlite3.h>

#include <memory>

namespace kivo {

// Owning handles for SQLite connections and statements that a function opens
// and prepares for itself (the acceptance check, catalogue deltas), so every
// path out of it closes and finalizes them. The shared catalogue connection
// is DatabaseHelper's, not one of these.
struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using OwnedConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using OwnedStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The whole of `sql` prepared on `db`; null when it does not prepare.
inline OwnedStatement prepareOwned(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return OwnedStatement(st);
}

}  // namespace kivo
