#pragma once

#include "platform/core/LanguageUtil.h"
#include "platform/core/NotificationCenter.h"
#include "store/DatabaseHelper.h"
#include "store/Records.h"
#include "store/RowLayout.h"
#include "store/SearchPage.h"
#include "store/Statement.h"
#include "store/StatementCache.h"

#include <QString>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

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

    // The statements of a search read page by page (searchPage): the plain
    // query, and on the search index a walk of the search's order, the same
    // walk within a window of places after the last row read, and the
    // trigram candidates after that window (a search whose candidates come
    // in its order has no window: its `window` texts are null). Each holds
    // four slots from its first one (base, French, Dutch, German), like
    // languageStatement.
    struct PagedTexts {
        LanguageTexts plain;
        LanguageTexts scan;
        LanguageTexts window;
        LanguageTexts match;
    };
    // The slots a search read page by page uses from its first one.
    static constexpr int kPagedSlots = 16;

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

    // One page of a search whose statements are `texts` (slots from
    // `firstSlot`), in `language`'s order, for the LIKE `pattern`: up to
    // `count` rows from `from`, each made by `read` (which returns null for a
    // row the search leaves out). `match` is the trigram query of the
    // pattern (empty when it has no run of three characters). Every
    // statement gives the row's id in column 0 and takes the pattern as ?1;
    // the indexed ones the last row's id as ?2, the page's size as ?3, the
    // trigram query as ?4 and the window's size as ?5 (0 for a search without
    // a window statement, whose trigram candidates come in its order). With the search index
    // attached the page walks the index; without it, the plain query steps
    // over the rows before `from`. Pages read one after another until one
    // is at its end give the plain query's rows in its order.
    template <typename R, typename Read>
    SearchPage<R> searchPage(int firstSlot, const PagedTexts& texts, const QString& language, const QString& pattern,
                             const QString& match, const SearchPosition& from, int count, Read&& read);

private:
    static void bindKey(Statement& st, qint64 id) { st.bindInt32(1, id); }
    static void bindKey(Statement& st, const QString& text) { st.bindText(1, text); }

    StatementCache* cache_;
    ObserverToken observer_;
};

template <typename R, typename Read>
SearchPage<R> QueryService::searchPage(int firstSlot, const PagedTexts& texts, const QString& language,
                                       const QString& pattern, const QString& match, const SearchPosition& from,
                                       int count, Read&& read)
{
    using Kind = SearchPosition::Kind;
    // How many places of the search's order a term with a trigram walks
    // before it narrows by the trigrams: a common term fills its page within
    // them, a rare one has few candidates.
    constexpr int kWindowPlaces = 2048;
    SearchPage<R> page;
    page.next = from;
    page.atEnd = true;
    if (count <= 0) {
        page.atEnd = false;
        return page;
    }
    // The lock is held from the choice of the index to the last row, so the
    // index cannot come or go in between.
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    // A reading begun without the index goes on without it, even once the
    // index is there, so its pages continue one order.
    const bool indexed = from.kind != Kind::AfterRows && DatabaseHelper::hasSearchIndex();
    if (from.kind == Kind::AfterId && !indexed) {
        // The catalogue was opened again since the first page (replaced): the
        // pages so far belong to another catalogue, and the reading ends.
        return page;
    }
    qint64 lastId = from.value;
    // Reads up to `limit` rows from `st` after stepping over the first
    // `skip`, noting the id of the last row read. Returns the rows stepped
    // and whether the statement ended.
    const auto readRows = [&](Statement& st, qint64 skip, qint64 limit) {
        qint64 stepped = 0;
        while (stepped - skip < limit) {
            if (!st.step()) {
                return std::pair{stepped, true};
            }
            ++stepped;
            if (stepped <= skip) {
                continue;
            }
            lastId = st.columnInt32(0);
            if (std::shared_ptr<R> row = read(st)) {
                page.rows.append(std::move(row));
            }
        }
        return std::pair{stepped, false};
    };
    if (!indexed) {
        Statement st = languageStatement(firstSlot, language, texts.plain);
        st.bindText(1, pattern);
        const auto [stepped, ended] = readRows(st, from.value, count);
        page.next = {Kind::AfterRows, stepped};
        page.atEnd = ended;
        return page;
    }
    // Runs one indexed statement for the rest of the page.
    const auto readIndexed = [&](int offset, const LanguageTexts& which, qint64 limit, int window) {
        Statement st = languageStatement(firstSlot + offset, language, which);
        st.bindText(1, pattern);
        if (from.kind == Kind::AfterId) {
            st.bindInt32(2, from.value);
        }
        st.bindInt32(3, limit);
        if (!match.isEmpty()) {
            st.bindText(4, match);
            st.bindInt32(5, window);
        }
        return readRows(st, 0, limit);
    };
    // A search without a window statement has trigram candidates that come
    // in its order: they are read from the last row on.
    const bool windowed = texts.window.base != nullptr;
    auto [stepped, ended] = match.isEmpty() ? readIndexed(4, texts.scan, count, 0)
                            : windowed      ? readIndexed(8, texts.window, count, kWindowPlaces)
                                            : std::pair{qint64(0), false};
    if (!match.isEmpty() && stepped < count) {
        // The window is walked: the rest of the page comes from the places
        // after it, narrowed by the trigrams.
        std::tie(stepped, ended) = readIndexed(12, texts.match, count - stepped, windowed ? kWindowPlaces : 0);
    }
    // A page that the limit cut exactly at the last row finds that out with
    // the next one, which is empty.
    page.next = {Kind::AfterId, lastId};
    page.atEnd = ended;
    return page;
}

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
    // Notes the stored user language as the search language and returns it.
    QString takeUserLanguage()
    {
        searchLanguage_ = LanguageUtil::userLanguage();
        return searchLanguage_;
    }
    // Notes the stored user language as the search language, then returns
    // what `read` makes of the statement of `texts` for it (slots from
    // `firstSlot`, see languageStatement) with `pattern` bound as its one
    // parameter. The database lock is held from choosing the statement to
    // the end of the reading.
    template <typename Read>
    auto searchInUserLanguage(int firstSlot, const QueryService::LanguageTexts& texts, const QString& pattern,
                              Read&& read)
    {
        const QString language = takeUserLanguage();
        DatabaseHelper::Lock guard = DatabaseHelper::lock();
        Statement st = this->languageStatement(firstSlot, language, texts);
        st.bindText(1, pattern);
        return read(st);
    }

private:
    QString searchLanguage_;
};

}  // namespace kivo
