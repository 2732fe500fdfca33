#pragma once

#include "store/DatabaseHelper.h"
#include "store/Records.h"
#include "store/StatementCache.h"

#include <QString>

struct sqlite3_stmt;

namespace kivo {

// One use of a statement, from taking it out of its slot to its reset. Holds
// the database lock for its whole life. Reading columns copies their values at
// once (a column pointer dies at the next step).
//
// Integer helpers say their width. The catalogue's ids and numbers are 32-bit
// values, and the services have always bound and read them as such:
// bindInt32() binds the low 32 bits of its argument and columnInt32() reads a
// column as a 32-bit integer, so a value beyond that range comes out wrapped.
// Callers that cannot accept that (the query tool) refuse such values first.
// A fragrance's year is read whole with columnInt64(): it is shown as it is
// stored, whatever its number of digits.
//
// Ownership: a cached statement stays with its StatementCache (this object
// only resets it at the end of the use); a statement made from a text for one
// call is owned and finalized here.
// Threads: any thread; the database lock is held from construction to
// destruction, so the object is used on the thread that made it.
class Statement {
public:
    // The statement of `slot` in `cache`, prepared from `sql` (whole text, no
    // tail) on the shared connection when the slot is empty.
    Statement(StatementCache& cache, int slot, const char* sql);
    // A statement prepared for this call only and finalized when it ends (for
    // texts that change per call).
    explicit Statement(const QString& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool isValid() const { return statement_ != nullptr; }
    sqlite3_stmt* handle() const { return statement_; }

    // Indexes start at 1. Texts are bound as UTF-8.
    void bindInt32(int index, qint64 value);  // binds the low 32 bits
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);

    // Steps to the next row; false at the end and on any failure.
    bool step();
    // Rewinds the statement and clears its bindings, for another run within
    // the same use.
    void reset();

    int columnCount() const;
    qint64 columnInt32(int column) const;    // read as a 32-bit integer
    qint64 columnInt64(int column) const;    // read whole, for the few 64-bit values (a year)
    double columnDouble(int column) const;
    bool columnFlag(int column) const;       // any non-zero value is true
    QString columnText(int column) const;    // UTF-16; NULL gives a null string
    Date columnDate(int column) const;       // seconds since 1970; NULL gives 1970-01-01
    bool columnIsNull(int column) const;
    // The table a result column comes from; null for an expression.
    const char* columnTableName(int column) const;

private:
    DatabaseHelper::Lock lock_;
    StatementCache* cache_ = nullptr;
    int slot_ = 0;
    sqlite3_stmt* statement_ = nullptr;
    bool owned_ = false;
};

}  // namespace kivo
