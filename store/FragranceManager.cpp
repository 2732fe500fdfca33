#include "store/FragranceManager.h"

#include "store/BrandManager.h"
#include "store/CatalogueColumns.h"
#include "store/ManagerUtil.h"
#include "store/SearchIndex.h"

#include <tuple>
#include <utility>

namespace kivo {

const char* const FragranceManager::kFamilyListSql =
    "select f.* from fragrance f, family_recommendation fr where fr.family_id = ? and fr.fragrance_id = f.id and "
    "f.stocked = 1 order by fr.priority asc, f.name";
const char* const FragranceManager::kStyleListSql =
    "select f.* from fragrance f, style_recommendation sr where sr.style_id = ? and sr.fragrance_id = f.id and "
    "f.stocked = 1 order by sr.priority asc, f.name";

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
    // The paged search: its plain and indexed statements, four slots each.
    kSearchPages = kSearch + 4,
    kAllStockedBatch = kSearchPages + QueryService::kPagedSlots,
    kFamilyIndexed,
    kFamilyCount,
    kFamilyCountIndexed,
    kStyleIndexed,
    kStyleCount,
    kStyleCountIndexed,
};

}  // namespace

// A list the search index keeps in its statement's order (a family's, a
// style's): the statement itself, and how to read a page and the size with
// and without the index, each with its slot.
struct FragranceManager::KeptList {
    int plainSlot;
    const char* plainSql;
    int indexedSlot;
    const char* indexedSql;
    int countSlot;
    const char* countSql;
    int countIndexedSlot;
    const char* countIndexedSql;
};

namespace {

// The indexed statements read the list's table and size table of the index
// (`family_order`, `family_size`; `style_order`, `style_size`).
#define KIVO_KEPT_PAGE(list)                                                                                  \
    "select f.* from kivo_search." list "_order o cross join fragrance f where o.list_id = ?1 and o.place > ?2" \
    " and f.id = o.fragrance_id order by o.place limit ?3"
#define KIVO_KEPT_SIZE(list) "select coalesce((select size from kivo_search." list "_size where list_id = ?), 0)"

const FragranceManager::KeptList kFamilyList{kFamily,
                           FragranceManager::kFamilyListSql,
                           kFamilyIndexed,
                           KIVO_KEPT_PAGE("family"),
                           kFamilyCount,
                           "select count(*) from fragrance f, family_recommendation fr where fr.family_id = ? and "
                           "fr.fragrance_id = f.id and f.stocked = 1",
                           kFamilyCountIndexed,
                           KIVO_KEPT_SIZE("family")};
const FragranceManager::KeptList kStyleList{kStyle,
                          FragranceManager::kStyleListSql,
                          kStyleIndexed,
                          KIVO_KEPT_PAGE("style"),
                          kStyleCount,
                          "select count(*) from fragrance f, style_recommendation sr where sr.style_id = ? and "
                          "sr.fragrance_id = f.id and f.stocked = 1",
                          kStyleCountIndexed,
                          KIVO_KEPT_SIZE("style")};

#undef KIVO_KEPT_SIZE
#undef KIVO_KEPT_PAGE

const QueryService::LanguageTexts kSearchTexts{
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.name",
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.fr_name",
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.nl_name",
    "select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by f.de_name"};

// The indexed pages keep the search's own LIKE on every row (on the copies
// of the two search texts the index keeps beside each row's places), so the
// index only decides which rows are looked at and in which order: the place
// of each row in the search's name order, ties by id, as the plain query
// sorts them. See QueryService::searchPage for the parameters. A term with a
// trigram reads the trigram index of the search's order, whose rows stand
// under their places, from the last row's place on: its candidates come in
// order, so the page needs no sort and stops at its last row.
#define KIVO_LAST_PLACE(column) "coalesce((select x." column " from kivo_search.fragrance_rank x where x.id = ?2), 0)"
#define KIVO_LIKE " and (r.eng_search like ?1 or r.brand_search like ?1)"
#define KIVO_INDEXED_SCAN(column)                                                                              \
    "select f.* from kivo_search.fragrance_rank r cross join fragrance f where r." column " > " KIVO_LAST_PLACE( \
        column) KIVO_LIKE " and f.id = r.id order by r." column " limit ?3"
#define KIVO_INDEXED_MATCH(column)                                                                             \
    "select f.* from kivo_search.fragrance_text_" column " t cross join kivo_search.fragrance_rank r cross join " \
    "fragrance f where t.fragrance_text_" column " match ?4 and t.rowid > " KIVO_LAST_PLACE(column) " + ?5 and r." \
        column " = t.rowid" KIVO_LIKE " and f.id = r.id order by t.rowid limit ?3"

const QueryService::PagedTexts kSearchPageTexts{
    kSearchTexts,
    {KIVO_INDEXED_SCAN("base"), KIVO_INDEXED_SCAN("fr"), KIVO_INDEXED_SCAN("nl"), KIVO_INDEXED_SCAN("de")},
    // No window: the trigram candidates already come in the search's order.
    {nullptr, nullptr, nullptr, nullptr},
    {KIVO_INDEXED_MATCH("base"), KIVO_INDEXED_MATCH("fr"), KIVO_INDEXED_MATCH("nl"), KIVO_INDEXED_MATCH("de")}};

#undef KIVO_INDEXED_MATCH
#undef KIVO_INDEXED_SCAN
#undef KIVO_LIKE
#undef KIVO_LAST_PLACE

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
    return readFor(kFamily, kFamilyListSql, family.familyId, fragranceRows(language));
}

QList<FragrancePtr> FragranceManager::findFragrancesForFamilyAt(const Family& family, const QString& language,
                                                               int offset, int count)
{
    return keptListAt(kFamilyList, family.familyId, language, offset, count);
}

int FragranceManager::countFragrancesForFamily(const Family& family)
{
    return keptListSize(kFamilyList, family.familyId);
}

QList<FragrancePtr> FragranceManager::findFragrancesForFragranceStyleAt(const FragranceStyle& style,
                                                                       const QString& language, int offset,
                                                                       int count)
{
    return keptListAt(kStyleList, style.styleId, language, offset, count);
}

int FragranceManager::countFragrancesForFragranceStyle(const FragranceStyle& style)
{
    return keptListSize(kStyleList, style.styleId);
}

QList<FragrancePtr> FragranceManager::keptListAt(const KeptList& list, qint64 id, const QString& language,
                                                 int offset, int count)
{
    QList<FragrancePtr> result;
    if (offset < 0 || count <= 0) {
        return result;
    }
    // The lock is held from the choice of the index to the last row.
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    BrandManager::Lookup brands;
    if (DatabaseHelper::hasSearchIndex()) {
        Statement st = statement(list.indexedSlot, list.indexedSql);
        st.bindInt32(1, id);
        st.bindInt32(2, offset);
        st.bindInt32(3, count);
        while (st.step()) {
            result.append(createFragrance(st, language, brands));
        }
        return result;
    }
    Statement st = statement(list.plainSlot, list.plainSql);
    st.bindInt32(1, id);
    for (int skipped = 0; skipped < offset; ++skipped) {
        if (!st.step()) {
            return result;
        }
    }
    while (result.size() < count && st.step()) {
        result.append(createFragrance(st, language, brands));
    }
    return result;
}

int FragranceManager::keptListSize(const KeptList& list, qint64 id)
{
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    Statement st = DatabaseHelper::hasSearchIndex() ? statement(list.countIndexedSlot, list.countIndexedSql)
                                                    : statement(list.countSlot, list.countSql);
    st.bindInt32(1, id);
    return st.step() ? int(st.columnInt32(0)) : 0;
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
    return readFor(kStyle, kStyleListSql, style.styleId, fragranceRows(language));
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
    const QString searchLanguage = takeUserLanguage();
    const QString pattern = containing(searchTerm.toUpper());
    BrandManager::Lookup brands;
    return searchPage<Fragrance>(kSearchPages, kSearchPageTexts, searchLanguage, pattern,
                                 SearchIndex::matchExpression(pattern), from, count,
                                 [&](const Statement& st) -> FragrancePtr {
                                     FragrancePtr fragrance = createFragrance(st, searchLanguage, brands);
                                     return fragrance->name.isNull() ? nullptr : fragrance;
                                 });
}

QList<FragrancePtr> FragranceManager::allFragrancesForLanguage(const QString& language)
{
    Statement st = statement(kAllStocked, "select f.* from fragrance f where stocked = 1 ");
    return createFragrances(st, language);
}

QList<FragrancePtr> FragranceManager::allFragrancesForLanguageAfter(const QString& language, qint64 afterId,
                                                                   int count)
{
    Statement st = statement(kAllStockedBatch,
                             "select f.* from fragrance f where stocked = 1 and f.id > ? order by f.id limit ?");
    st.bindInt32(1, afterId);
    st.bindInt32(2, count);
    return createFragrances(st, language);
}

QList<FragrancePtr> FragranceManager::findFragrancesForEpos(const QString& code, const QString& language)
{
    return readFor(kEpos, "select f.* from fragrance f where f.external_product_id like ?001  order by f.name",
                   code.toUpper() + QStringLiteral("%"), fragranceRows(language));
}

}  // namespace kivo
