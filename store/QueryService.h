#pragma once

#include "platform/core/NotificationCenter.h"
#include "store/DatabaseHelper.h"
#include "store/Records.h"
#include "store/RowLayout.h"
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
    // `slot` is the statement's place in the class's cache: one number per
    // SQL text of the class.
    Statement statement(int slot, const char* sql) { return Statement(*cache_, slot, sql); }
    // Runs a statement that gives no rows (a delete) to its end.
    void execute(int slot, const char* sql) { statement(slot, sql).step(); }
    // The record of the last row that `sql` finds for `id` (bound as its one
    // parameter), its columns read by `columns` and `idField` set from `id`
    // rather than read back; null when there is no row.
    template <typename R>
    std::shared_ptr<R> lookup(int slot, const char* sql, qint64 R::*idField, qint64 id, const RowLayout<R>& columns)
    {
        Statement st = statement(slot, sql);
        st.bindInt32(1, id);
        return columns.readLast(st, knownRecord(idField, id));
    }
    // The records of every row that `sql` finds for `id` (bound as its one
    // parameter), in row order, each starting from `known`.
    template <typename R>
    QList<std::shared_ptr<R>> rowsFor(int slot, const char* sql, qint64 id, const RowLayout<R>& columns,
                                      const R& known = R())
    {
        Statement st = statement(slot, sql);
        st.bindInt32(1, id);
        return columns.readAll(st, known);
    }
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

// The base of a query-service class with a statement cache of its own, which
// all instances of `Service` share: class OwnerManager : public
// QueryServiceOf<OwnerManager>.
template <typename Service>
class QueryServiceOf : public QueryService {
protected:
    QueryServiceOf() : QueryService(classCache()) {}

private:
    static StatementCache& classCache()
    {
        static StatementCache cache;
        return cache;
    }
};

}  // namespace kivo
