#pragma once

#include <QHash>

struct sqlite3_stmt;

namespace kivo {

// The prepared statements of one query-service class. The cache belongs to the
// class (each class holds one as a static member), so every instance uses the
// same statements. Slots are filled lazily and emptied by closeAll().
//
// A statement that is being stepped when closeAll() runs (a record built during
// a query can create and destroy another query service of the same class) is
// finalized when that use ends instead of under its feet.
//
// Ownership: the cache owns its prepared statements; a Statement borrows one
// for the length of a use.
// Threads: any thread; every method takes the database lock
// (DatabaseHelper::lock()), which also serialises the statements' uses.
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

}  // namespace kivo
