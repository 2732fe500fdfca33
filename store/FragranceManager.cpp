#include "store/FragranceManager.h"

#include "store/BrandManager.h"
#include "store/CatalogueColumns.h"
#include "store/ManagerUtil.h"
#include "store/SearchIndex.h"

namespace kivo {

namespace {

enum Slot {
    kFind,
    kFamily,
    kBrand,
    kNote,
    kStyle,
    kAllStocked,
    kEpos,
    // The search statement depends on the search language: this slot and the
    // three after it hold one language each (see languageStatement).
    kSearch,
    // The paged search on the search index, four slots each like kSearch:
    // walking a name order, and narrowing by the trigram index first.
    kIndexedScan = kSearch + 4,
    kIndexedMatch = kIndexedScan + 4,
};

const QueryService::LanguageTexts kSearchTexts{
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.name",
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.fr_name",
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.nl_name",
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.de_name"};

// The indexed pages keep the search's own LIKE on every row, so the index
// only decides which rows are looked at and in which order: the place of
// each row in the search's name order, ties by id, as the plain query sorts
// them. ?2 is the id of the last row of the previous page (NULL at the
// start), ?3 the page's size, ?4 the trigram query.
#define KIVO_AFTER_LAST(column)                                                                  \
    "r." column " > coalesce((select x." column " from kivo_search.fragrance_rank x where x.id = ?2), 0)"
#define KIVO_SEARCH_LIKE " and f.id = r.id and (f.eng_search like ?1 or f.brand_search like ?1) order by r."
#define KIVO_INDEXED_SCAN(column)                                                                           \
    "select f.* from kivo_search.fragrance_rank r cross join fragrance f where " KIVO_AFTER_LAST(column) \
        KIVO_SEARCH_LIKE column " limit ?3"
#define KIVO_INDEXED_MATCH(column)                                                                          \
    "select f.* from kivo_search.fragrance_text t cross join kivo_search.fragrance_rank r cross join "      \
    "fragrance f where t.fragrance_text match ?4 and r.id = t.rowid and " KIVO_AFTER_LAST(column)           \
        KIVO_SEARCH_LIKE column " limit ?3"

const QueryService::LanguageTexts kIndexedScanTexts{KIVO_INDEXED_SCAN("base"), KIVO_INDEXED_SCAN("fr"),
                                                    KIVO_INDEXED_SCAN("nl"), KIVO_INDEXED_SCAN("de")};
const QueryService::LanguageTexts kIndexedMatchTexts{KIVO_INDEXED_MATCH("base"), KIVO_INDEXED_MATCH("fr"),
                                                     KIVO_INDEXED_MATCH("nl"), KIVO_INDEXED_MATCH("de")};

#undef KIVO_INDEXED_MATCH
#undef KIVO_INDEXED_SCAN
#undef KIVO_SEARCH_LIKE
#undef KIVO_AFTER_LAST

}  // namespace

FragrancePtr FragranceManager::createFragrance(const Statement& statement, const QString& language)
{
    BrandManager::Lookup brands;
    return createFragrance(statement, language, brands);
}

FragrancePtr FragranceManager::createFragrance(const Statement& statement, const QString& language,
                                               BrandManager::Lookup& brands)
{
    FragrancePtr fragrance = ManagerUtil::fillFragrance(statement, language);
    fragrance->brand = brands.findBrand(fragrance->brandId);
    return fragrance;
}

QList<FragrancePtr> FragranceManager::createFragrances(Statement& statement, const QString& language)
{
    QList<FragrancePtr> result;
    BrandManager::Lookup brands;
    while (statement.step()) {
        result.append(createFragrance(statement, language, brands));
    }
    return result;
}

FragrancePtr FragranceManager::findFragrance(qint64 fragranceId, const QString& language)
{
    Statement st = statement(kFind, "select f.* from fragrance f where f.id = ?");
    st.bindInt32(1, fragranceId);
    FragrancePtr found;
    BrandManager::Lookup brands;
    while (st.step()) {
        found = createFragrance(st, language, brands);
    }
    return found;
}

QList<FragrancePtr> FragranceManager::findFragrancesForFamily(const Family& family, const QString& language)
{
    return readFor(kFamily,
                   "select f.* from fragrance f, family_recommendation fr where fr.family_id = ? and "
                   "fr.fragrance_id = f.id and f.stocked = 1 order by fr.priority asc, f.name",
                   family.familyId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForBrand(const Brand& brand, const QString& language)
{
    return readFor(kBrand, "select f.* from fragrance f where f.brand_id = ? and f.stocked = 1 order by f.name",
                   brand.brandId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForNote(const Note& note, const QString& language)
{
    return readFor(kNote, "select f.* from fragrance f where f.note_id = ? and f.stocked = 1 order by f.name",
                   note.noteId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForFragranceStyle(const FragranceStyle& style,
                                                                     const QString& language)
{
    return readFor(kStyle,
                   "select f.* from fragrance f, style_recommendation sr where sr.style_id = ? and "
                   "sr.fragrance_id = f.id and f.stocked = 1 order by sr.priority asc, f.name",
                   style.styleId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForSearchTerm(const QString& searchTerm, const QString& language)
{
    // The stored choice wins: a screen that passes a stale code still gets
    // results in the language the customer sees.
    Q_UNUSED(language);
    return searchInUserLanguage(
        kSearch, kSearchTexts, containing(searchTerm.toUpper()), [this](Statement& st) {
            const QString language = searchLanguage();
            QList<FragrancePtr> result;
            BrandManager::Lookup brands;
            while (st.step()) {
                FragrancePtr fragrance = createFragrance(st, language, brands);
                if (!fragrance->name.isNull()) {
                    result.append(std::move(fragrance));
                }
            }
            return result;
        });
}

SearchPage<Fragrance> FragranceManager::findFragrancesForSearchTermFrom(const QString& searchTerm,
                                                                  const QString& language,
                                                                  const SearchPosition& from, int count)
{
    Q_UNUSED(language);
    using Kind = SearchPosition::Kind;
    const QString pattern = containing(searchTerm.toUpper());
    SearchPage<Fragrance> page;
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
    // Reads the page's rows from `st`, stepping over the first `skip`, and
    // notes where the next page starts.
    const auto readPage = [&](Statement& st, qint64 skip) {
        const QString searchLanguage = this->searchLanguage();
        BrandManager::Lookup brands;
        qint64 stepped = 0;
        qint64 lastId = from.value;
        page.atEnd = false;
        while (true) {
            if (stepped - skip >= count) {
                break;
            }
            if (!st.step()) {
                page.atEnd = true;
                break;
            }
            ++stepped;
            if (stepped <= skip) {
                continue;
            }
            lastId = st.columnInt32(FragranceColumns::Id);
            FragrancePtr fragrance = createFragrance(st, searchLanguage, brands);
            if (!fragrance->name.isNull()) {
                page.rows.append(std::move(fragrance));
            }
        }
        if (indexed) {
            page.next = {Kind::AfterId, lastId};
            // A page that the limit cut exactly at the last row finds that
            // out with the next one, which is empty.
        } else {
            page.next = {Kind::AfterRows, stepped};
        }
    };
    if (!indexed) {
        searchInUserLanguage(kSearch, kSearchTexts, pattern, [&](Statement& st) { readPage(st, from.value); });
        return page;
    }
    const QString match = SearchIndex::matchExpression(pattern);
    searchInUserLanguage(match.isEmpty() ? kIndexedScan : kIndexedMatch,
                         match.isEmpty() ? kIndexedScanTexts : kIndexedMatchTexts, pattern, [&](Statement& st) {
                             if (from.kind == Kind::AfterId) {
                                 st.bindInt32(2, from.value);
                             }
                             st.bindInt32(3, count);
                             if (!match.isEmpty()) {
                                 st.bindText(4, match);
                             }
                             readPage(st, 0);
                         });
    return page;
}

QList<FragrancePtr> FragranceManager::allFragrancesForLanguage(const QString& language)
{
    Statement st = statement(kAllStocked, "select f.* from fragrance f where stocked = 1 ");
    return createFragrances(st, language);
}

QList<FragrancePtr> FragranceManager::findFragrancesForEpos(const QString& code, const QString& language)
{
    return readFor(kEpos, "select f.* from fragrance f where f.external_product_id like ?001  order by f.name",
                   code.toUpper() + QStringLiteral("%"), fragranceRows(language));
}

}  // namespace kivo
