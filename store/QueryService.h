#pragma once

#include "platform/core/NotificationCenter.h"
#include "store/DatabaseHelper.h"
#include "store/Records.h"
#include "store/Statement.h"
#include "store/StatementCache.h"

#include <QString>

namespace kivo {

// Base of the query services: registers for kDatabaseShutdownNotification
// (dropping the class's statements), and drops them again on destruction.
//
// Threads: a service may be made and used on any thread; its statements take
// the database lock, so uses on several threads run one after another.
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
    // Runs a statement that gives no rows (a delete) to its end.
    void execute(int slot, const char* sql) { statement(slot, sql).step(); }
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
