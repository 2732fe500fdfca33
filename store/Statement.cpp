/*
 * Runs SQL on the shared catalogue connection, either through a statement borrowed from a cache
 * slot or through a private one finalized at the end of the use. Construction takes the database
 * lock before anything is looked up or prepared; then come binding, stepping and reading columns,
 * and destruction hands the statement back. When preparing fails the statement stays null: binds
 * do nothing and step() returns false, so the query looks like one without rows unless the caller
 * asks isValid().
 */
#include "store/Statement.h"

#include "platform/core/Logging.h"
#include "util/StringUtil.h"

#include <sqlite3.h>

namespace kivo {

namespace {

sqlite3_stmt* prepare(const QByteArray& sql)
{
    sqlite3* db = DatabaseHelper::sharedInstance().database();
    if (db == nullptr) {
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK) {
        qCDebug(lcStore, "could not prepare \"%s\": %s", sql.constData(), sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

}  // namespace

Statement::Statement(StatementCache& cache, int slot, const char* sql)
    : lock_(DatabaseHelper::lock()), cache_(&cache), slot_(slot)
{
    auto it = cache.slots_.find(slot);
    if (it == cache.slots_.end()) {
        // Preparing may open the connection, and opening may run queries of its
        // own (the missing-picture pass after an install), so look again after.
        sqlite3_stmt* prepared = prepare(QByteArray(sql));
        if (prepared == nullptr) {
            return;
        }
        // The earlier iterator may be stale if a nested use changed the slots during prepare(). If
        // that use filled this slot, its statement is kept and ours is finalized, so the slot has
        // one owner.
        it = cache.slots_.find(slot);
        if (it == cache.slots_.end()) {
            it = cache.slots_.insert(slot, StatementCache::Slot{prepared, 0, false});
        } else {
            sqlite3_finalize(prepared);
        }
    }
    // Sharing a statement in use would rewind the outer loop's cursor and replace its bindings. A
    // slot marked for dropping is not lent again either, so its count can fall to zero.
    if (it->uses > 0 || it->dropWhenUnused) {
        // The cached statement is being stepped further up this thread's stack:
        // this use gets a private statement, finalized when it ends.
        cache_ = nullptr;
        owned_ = true;
        statement_ = prepare(QByteArray(sql));
        return;
    }
    ++it->uses;
    statement_ = it->statement;
}

Statement::Statement(const QString& sql) : lock_(DatabaseHelper::lock()), owned_(true)
{
    statement_ = prepare(sql.toUtf8());
}

// The body runs before lock_ is destroyed, so the statement is reset or finalized while the lock
// is still held.
Statement::~Statement()
{
    if (statement_ == nullptr) {
        return;
    }
    if (owned_) {
        sqlite3_finalize(statement_);
        return;
    }
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    auto it = cache_->slots_.find(slot_);
    // A slot that is gone or holds another statement by now is left alone, as its count is not
    // this use's.
    if (it != cache_->slots_.end() && it->statement == statement_) {
        --it->uses;
        if (it->uses == 0 && it->dropWhenUnused) {
            sqlite3_finalize(it->statement);
            cache_->slots_.erase(it);
        }
    }
}

void Statement::bindInt32(int index, qint64 value)
{
    if (statement_ != nullptr) {
        // The cast keeps the low 32 bits: 4294967297 (2^32 + 1) is bound as 1.
        sqlite3_bind_int(statement_, index, static_cast<int>(value));
    }
}

void Statement::bindDouble(int index, double value)
{
    if (statement_ != nullptr) {
        sqlite3_bind_double(statement_, index, value);
    }
}

void Statement::bindText(int index, const QString& value)
{
    if (statement_ != nullptr) {
        const QByteArray utf8 = value.toUtf8();
        // SQLite must take its own copy, because utf8 is destroyed at the end of this block,
        // before the statement is stepped.
        sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
}

bool Statement::step()
{
    return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_ROW;
}

void Statement::reset()
{
    if (statement_ != nullptr) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
}

int Statement::columnCount() const
{
    return statement_ != nullptr ? sqlite3_column_count(statement_) : 0;
}

// Column indexes start at 0, unlike bind indexes, and values are meaningful only after step() has
// returned true.
qint64 Statement::columnInt32(int column) const
{
    return sqlite3_column_int(statement_, column);
}

qint64 Statement::columnInt64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(statement_, column);
}

bool Statement::columnFlag(int column) const
{
    return sqlite3_column_int(statement_, column) != 0;
}

QString Statement::columnText(int column) const
{
    return stringFromDBString(sqlite3_column_text16(statement_, column));
}

Date Statement::columnDate(int column) const
{
    const double seconds = sqlite3_column_double(statement_, column);
    // The fraction is kept to the millisecond: 1.5 becomes 1500 ms after the epoch.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0), Qt::UTC);
}

bool Statement::columnIsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

const char* Statement::columnTableName(int column) const
{
    return statement_ != nullptr ? sqlite3_column_table_name(statement_, column) : nullptr;
}

}  // namespace kivo
