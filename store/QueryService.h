#pragma once

#include "platform/core/LanguageUtil.h"
#include "platform/core/NotificationCenter.h"
#include "store/DatabaseHelper.h"
#include "store/Records.h"
#include "store/RowLayout.h"
#include "store/Statement.h"
#include "store/StatementCache.h"

#include <QString>

#include <type_traits>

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

    // The texts of a statement that differs by language column.
    struct LanguageTexts {
        const char* base;
        const char* french;
        const char* dutch;
        const char* german;
    };

    // Finalizes every statement of this service's class.
    void closeStatements();

protected:
    // `slot` is the statement's place in the class's cache: one number per
    // SQL text of the class.
    Statement statement(int slot, const char* sql) { return Statement(*cache_, slot, sql); }
    // Runs a statement that gives no rows (a delete) to its end.
    void execute(int slot, const char* sql) { statement(slot, sql).step(); }
    // What `read` makes of the statement `sql` once `key` (an id, bound as a
    // 32-bit integer, or a text) is bound as its one parameter.
    template <typename Key, typename Read>
    auto readFor(int slot, const char* sql, const Key& key, Read&& read)
    {
        Statement st = statement(slot, sql);
        bindKey(st, key);
        return read(st);
    }
    // The records of every row that `sql` finds for `key` (see readFor), in
    // row order, each starting from `known`.
    template <typename R, typename Key>
    QList<std::shared_ptr<R>> rowsFor(int slot, const char* sql, const Key& key, const RowLayout<R>& columns,
                                      const R& known = R())
    {
        return readFor(slot, sql, key, [&](Statement& st) { return columns.readAll(st, known); });
    }
    // The record of the last row that `sql` finds for `key` (see readFor),
    // starting from `known`; null when there is no row.
    template <typename R, typename Key>
    std::shared_ptr<R> lastRowFor(int slot, const char* sql, const Key& key, const RowLayout<R>& columns,
                                  const R& known = R())
    {
        return readFor(slot, sql, key, [&](Statement& st) { return columns.readLast(st, known); });
    }
    // The record of the last row that `sql` finds for `id` (an id or a text
    // key), its columns read by `columns` and `idField` set from `id` rather
    // than read back; null when there is no row.
    template <typename R, typename Key>
    std::shared_ptr<R> lookup(int slot, const char* sql, Key R::*idField, const std::type_identity_t<Key>& id,
                              const RowLayout<R>& columns)
    {
        return lastRowFor(slot, sql, id, columns, knownRecord(idField, id));
    }
    // A LIKE pattern that finds `text` anywhere ("%" and "_" in it keep their
    // LIKE meaning).
    static QString containing(const QString& text) { return QStringLiteral("%") + text + QStringLiteral("%"); }
    // Finalizes one statement of this service's class.
    void closeStatement(int slot) { cache_->close(slot); }

    // The statement for `language`'s column. It uses one of four slots from
    // `firstSlot` (base, French, Dutch, German); the other three are closed,
    // so only one language's statement is kept at a time.
    Statement languageStatement(int firstSlot, const QString& language, const LanguageTexts& texts);

private:
    static void bindKey(Statement& st, qint64 id) { st.bindInt32(1, id); }
    static void bindKey(Statement& st, const QString& text) { st.bindText(1, text); }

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

// The base of a service whose search follows the customer's stored language
// rather than the code a screen passes (a screen may hold a stale one): the
// search statement is chosen by that language, which searchLanguage() then
// reports.
//
// Threads: as QueryService; searchLanguage() belongs to the instance's thread.
template <typename Service>
class LanguageSearchService : public QueryServiceOf<Service> {
public:
    // The search language of this instance's last search; null before the first.
    QString searchLanguage() const { return searchLanguage_; }

protected:
    // Notes the stored user language as the search language, then returns
    // what `read` makes of the statement of `texts` for it (slots from
    // `firstSlot`, see languageStatement) with `pattern` bound as its one
    // parameter. The database lock is held from choosing the statement to
    // the end of the reading.
    template <typename Read>
    auto searchInUserLanguage(int firstSlot, const QueryService::LanguageTexts& texts, const QString& pattern,
                              Read&& read)
    {
        searchLanguage_ = LanguageUtil::userLanguage();
        DatabaseHelper::Lock guard = DatabaseHelper::lock();
        Statement st = this->languageStatement(firstSlot, searchLanguage_, texts);
        st.bindText(1, pattern);
        return read(st);
    }

private:
    QString searchLanguage_;
};

}  // namespace kivo
