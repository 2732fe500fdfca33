#pragma once

#include "platform/core/NotificationCenter.h"
#include "store/DatabaseHelper.h"
#include "store/Records.h"

#include <QHash>
#include <QString>

struct sqlite3_stmt;

namespace kivo {

// The prepared statements of one query-service class. The cache belongs to the
// class (each class holds one as a static member), so every instance uses the
// same statements. Slots are filled lazily and emptied by closeAll().
//
// A statement that is being stepped when closeAll() runs (a record built during
// a query can create and destroy another query service of the same class) is
// finalized when that use ends instead of under its feet.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache();

    // Finalizes every cached statement. Takes the database lock.
    void closeAll();
    // Finalizes the statement of one slot and empties it (for a slot whose
    // text depends on a choice, such as the search language).
    void close(int slot);

private:
    friend class Statement;
    struct Slot {
        sqlite3_stmt* statement = nullptr;
        int uses = 0;
        bool dropWhenUnused = false;
    };
    QHash<int, Slot> slots_;
};

// One use of a statement, from taking it out of its slot to its reset. Holds
// the database lock for its whole life. Reading columns copies their values at
// once (a column pointer dies at the next step).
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

    // Integers are bound as 32-bit values, texts as UTF-8; indexes start at 1.
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);

    // Steps to the next row; false at the end and on any failure.
    bool step();
    // Rewinds the statement and clears its bindings, for another run within
    // the same use.
    void reset();

    int columnCount() const;
    qint64 columnInt(int column) const;      // read as a 32-bit integer
    double columnDouble(int column) const;
    bool columnFlag(int column) const;       // any non-zero value is true
    QString columnText(int column) const;    // UTF-16; NULL gives a null string
    Date columnDate(int column) const;       // seconds since 1970; NULL gives 1970-01-01
    bool columnIsNull(int column) const;

private:
    DatabaseHelper::Lock lock_;
    StatementCache* cache_ = nullptr;
    int slot_ = 0;
    sqlite3_stmt* statement_ = nullptr;
    bool owned_ = false;
};

// Base of the query services: registers for kDatabaseShutdownNotification
// (dropping the class's statements), and drops them again on destruction.
class QueryService {
public:
    explicit QueryService(StatementCache& cache);
    QueryService(const QueryService&) = delete;
    QueryService& operator=(const QueryService&) = delete;
    virtual ~QueryService();

    // Finalizes every statement of this service's class.
    void closeStatements();

protected:
    Statement statement(int slot, const char* sql) { return Statement(*cache_, slot, sql); }
    // Finalizes one statement of this service's class.
    void closeStatement(int slot) { cache_->close(slot); }

    // The texts of a statement that differs by language column.
    struct LanguageTexts {
        const char* base;
        const char* french;
        const char* dutch;
        const char* german;
    };
    // The statement for `language`'s column. It uses one of four slots from
    // `firstSlot` (base, French, Dutch, German); the other three are closed,
    // so only one language's statement is kept at a time.
    Statement languageStatement(int firstSlot, const QString& language, const LanguageTexts& texts);

private:
    StatementCache* cache_;
    ObserverToken observer_;
};

}  // namespace kivo
