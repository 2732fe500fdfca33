#pragma once

#include "store/BrandManager.h"
#include "store/QueryService.h"
#include "store/Records.h"
#include "store/SearchPage.h"

#include <QList>
#include <QString>

namespace kivo {

// The query service for fragrances: one fragrance by id, the stocked
// fragrances of a family, brand, note or style, the search the customer types
// into, every stocked fragrance, and the fragrances with a product code. Also
// owns the routine that turns a fragrance row into a Fragrance record, which
// every service that reads fragrance rows uses.
//
// Records are named in the language passed in ("fr", "nl", "de"; anything
// else reads the base column). Failures give none or an empty list.
class FragranceManager : public LanguageSearchService<FragranceManager> {
public:
    // The statement of findFragrancesForFamily, which the search index also
    // runs to keep each family's order.
    static const char* const kFamilyListSql;
    // The statement of findFragrancesForFragranceStyle, kept by the index in
    // its order as the families' lists are.
    static const char* const kStyleListSql;

    // The fragrance with this id, stocked or not; null when absent.
    FragrancePtr findFragrance(qint64 fragranceId, const QString& language);
    // The stocked fragrances the family recommends, by priority then base name.
    // A fragrance recommended twice is listed twice.
    QList<FragrancePtr> findFragrancesForFamily(const Family& family, const QString& language);
    // The same list's rows from place `offset` (0-based), at most `count` of
    // them: with the search index attached read from its copy of each
    // family's order, without it by stepping the query above over the rows
    // before `offset`. The pages of one list, read at any offsets, give the
    // whole list's rows in its order.
    QList<FragrancePtr> findFragrancesForFamilyAt(const Family& family, const QString& language, int offset,
                                                  int count);
    // How many rows findFragrancesForFamily gives, without reading them.
    int countFragrancesForFamily(const Family& family);
    // The stocked fragrances of the brand, by base name.
    QList<FragrancePtr> findFragrancesForBrand(const Brand& brand, const QString& language);
    // The stocked fragrances whose main note is `note`, by base name.
    QList<FragrancePtr> findFragrancesForNote(const Note& note, const QString& language);
    // The stocked fragrances of a style, by priority then base name.
    QList<FragrancePtr> findFragrancesForFragranceStyle(const FragranceStyle& style, const QString& language);
    // The same list's rows from place `offset`, at most `count`, and its
    // size, as findFragrancesForFamilyAt and countFragrancesForFamily read a
    // family's.
    QList<FragrancePtr> findFragrancesForFragranceStyleAt(const FragranceStyle& style, const QString& language,
                                                          int offset, int count);
    int countFragrancesForFragranceStyle(const FragranceStyle& style);
    // The fragrances, stocked or not, whose own or brand search text contains
    // `searchTerm` (upper-cased; "%" and "_" keep their LIKE meaning). The
    // stored user language wins over `language` when they differ: results are
    // named and ordered in it. Rows without any name are left out.
    QList<FragrancePtr> findFragrancesForSearchTerm(const QString& searchTerm, const QString& language);
    // The same search read a page at a time: up to `count` rows from `from`
    // (a page's `next`, or a default position for the first page). Pages
    // read one after the other until one is at its end give exactly the
    // rows, in the order, of the whole search above. A catalogue's search
    // index (DatabaseHelper::hasSearchIndex) narrows and orders the rows when
    // it is attached; without it each page runs the plain query and steps
    // over the rows before `from`.
    SearchPage<Fragrance> findFragrancesForSearchTermFrom(const QString& searchTerm, const QString& language,
                                                      const SearchPosition& from, int count);
    // Every stocked fragrance, in the order SQLite returns them.
    QList<FragrancePtr> allFragrancesForLanguage(const QString& language);
    // The same rows a batch at a time, in id order (the order a scan of the
    // table returns them): up to `count` stocked fragrances with an id above
    // `afterId`. For passes over the whole catalogue that must not hold it
    // all in memory, nor the database lock for all of it.
    QList<FragrancePtr> allFragrancesForLanguageAfter(const QString& language, qint64 afterId, int count);
    // The fragrances, stocked or not, whose product code starts with `code`
    // (upper-cased), by base name.
    QList<FragrancePtr> findFragrancesForEpos(const QString& code, const QString& language);

    // A Fragrance from the current row of `statement`, whose columns begin
    // with the fragrance table's, named in `language`, with its brand looked
    // up (null when the catalogue has no such brand).
    static FragrancePtr createFragrance(const Statement& statement, const QString& language);
    // The same, looking the brand up with `brands`: a query that builds many
    // rows passes one lookup for all of them, so the brand statement is
    // prepared once per query rather than once per row.
    static FragrancePtr createFragrance(const Statement& statement, const QString& language,
                                        BrandManager::Lookup& brands);
    // A Fragrance from each remaining row of `statement`, with one brand
    // lookup for all of them.
    static QList<FragrancePtr> createFragrances(Statement& statement, const QString& language);
    // createFragrances as a reader for QueryService::readFor.
    static auto fragranceRows(const QString& language)
    {
        return [language](Statement& statement) { return createFragrances(statement, language); };
    }

    // The statements of a list the search index keeps in order (a family's,
    // a style's); defined beside them.
    struct KeptList;

private:
    // A page and the size of such a list.
    QList<FragrancePtr> keptListAt(const KeptList& list, qint64 id, const QString& language, int offset, int count);
    int keptListSize(const KeptList& list, qint64 id);
};

}  // namespace kivo
