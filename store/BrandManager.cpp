/*
 * Finds brands and brand groups by id, by membership or by search text. A search runs either
 * whole, with a statement of its own, or page by page through searchPage(), which gets the same
 * search in several SQL forms, some of them using the attached index. Brand rows go through
 * createBrand() and group rows through kConsolidatedRow, so the selected columns must keep the
 * order those readers expect. Lookup answers repeated id queries from its own memory.
 */
#include "store/BrandManager.h"

#include "store/ManagerUtil.h"
#include "store/SearchIndex.h"

namespace kivo {

namespace {

enum Slot {
    kFind,
    kForConsolidated,
    kCelebrity,
    kConsolidated,
    // The paged searches of single brands and of brand groups.
    kSinglePages,
    // The single search takes kPagedSlots slots from kSinglePages on, so the group search starts
    // behind them. A further slot would have to start kPagedSlots after this one.
    kGroupPages = kSinglePages + QueryService::kPagedSlots,
};

// The argument is a string literal glued before each column: "b." gives "b.id, b.name" and so on,
// "" gives bare names. createBrand() is handed no column names, so the order here must stay as it
// reads them.
#define KIVO_BRAND_COLUMNS(b)                                                                                       \
    b "id, " b "name, " b "niche, " b "selective, " b "mass, " b "masstige, " b "direct_retail, " b "artist, " b   \
      "automobile, " b "celebrity, " b "fashion_designer, " b "fashion_retailer, " b "luxury, " b "sporty, " b     \
      "owner_id, " b "last_modified, " b "eng_search, " b "consolidated_brand_id"

const char* const kFindSql = "select " KIVO_BRAND_COLUMNS("") " from brand where id = ?";

const char* const kSingleSearchSql =
    "select " KIVO_BRAND_COLUMNS("") " from brand where eng_search like ?001 order by name";
// The inner query collects the groups of matching brands, and "IN" yields each group once however
// many of its brands match.
const char* const kGroupSearchSql =
    "select * from consolidated_brand where id IN (select consolidated_brand_id FROM brand WHERE eng_search like "
    "?001 GROUP BY consolidated_brand_id ) order by name";

// The indexed pages apply the search's own LIKE to the copies of the brands'
// search texts that the index keeps beside their places; a group matches
// when one of its brands does (see QueryService::searchPage). Brand names
// are not translated, so the four languages share each text.
#define KIVO_LAST(table) "coalesce((select x.place from kivo_search." table " x where x.id = ?2), 0)"
// KIVO_LAST turns the id in ?2 into its place, or 0 when the index has no such id, and the page
// continues behind that place. In SQLite "cross join" fixes the loop order: brand_rank is the
// outer table, and brand is only looked up by id.
#define KIVO_SINGLE_SCAN                                                                                            \
    "select " KIVO_BRAND_COLUMNS("b.") " from kivo_search.brand_rank r cross join brand b where r.place > "          \
        KIVO_LAST("brand_rank") " and r.eng_search like ?1 and b.id = r.id order by r.place limit ?3"
// Looks only at the ?5 places after the last one: with the last record at place 40 and ?5 at 100,
// places 41 to 140.
#define KIVO_SINGLE_WINDOW                                                                                          \
    "select " KIVO_BRAND_COLUMNS("b.") " from kivo_search.brand_rank r cross join brand b where r.place > "          \
        KIVO_LAST("brand_rank") " and r.place <= " KIVO_LAST("brand_rank") " + ?5 and r.eng_search like ?1 and "   \
        "b.id = r.id order by r.place limit ?3"
// Takes up where the window ends, in the same example from place 141 on, so the two neither
// overlap nor leave a gap. The full-text match on ?4 narrows the candidates and the LIKE still
// decides. The limit applies inside, before full brand rows are fetched.
#define KIVO_SINGLE_MATCH                                                                                           \
    "select " KIVO_BRAND_COLUMNS("b.") " from (select r.id as id, r.place as place from kivo_search.brand_text t "  \
        "cross join kivo_search.brand_rank r where t.brand_text match ?4 and r.id = t.rowid and r.place > "          \
        KIVO_LAST("brand_rank") " + ?5 and r.eng_search like ?1 order by r.place limit ?3) m cross join brand b "   \
        "where b.id = m.id order by m.place"
// "exists" keeps a group to one row even if several of its brands match; a join would repeat it.
// The text refers to g, so it fits only into a query that names group_rank so.
#define KIVO_GROUP_HAS_MATCH                                                                                        \
    " and exists (select 1 from kivo_search.brand_rank r where r.grp = g.id and r.eng_search like ?1)"
#define KIVO_GROUP_SCAN                                                                                             \
    "select cb.* from kivo_search.group_rank g cross join consolidated_brand cb where g.place > "                  \
        KIVO_LAST("group_rank") KIVO_GROUP_HAS_MATCH " and cb.id = g.id order by g.place limit ?3"
#define KIVO_GROUP_WINDOW                                                                                           \
    "select cb.* from kivo_search.group_rank g cross join consolidated_brand cb where g.place > "                  \
        KIVO_LAST("group_rank") " and g.place <= " KIVO_LAST("group_rank") " + ?5" KIVO_GROUP_HAS_MATCH            \
        " and cb.id = g.id order by g.place limit ?3"
// The counterpart of KIVO_SINGLE_MATCH: matching brands give a set of group ids, and the places
// and the limit are those of the groups, not of the brands.
#define KIVO_GROUP_MATCH                                                                                            \
    "select cb.* from (select g.id as id, g.place as place from kivo_search.group_rank g where g.place > "         \
        KIVO_LAST("group_rank") " + ?5 and g.id in (select r.grp from kivo_search.brand_text t cross join "        \
        "kivo_search.brand_rank r where t.brand_text match ?4 and r.id = t.rowid and r.eng_search like ?1) "       \
        "order by g.place limit ?3) m cross join consolidated_brand cb where cb.id = m.id order by m.place"
#define KIVO_ALL(text) {text, text, text, text}

const QueryService::PagedTexts kSinglePageTexts{KIVO_ALL(kSingleSearchSql), KIVO_ALL(KIVO_SINGLE_SCAN),
                                                KIVO_ALL(KIVO_SINGLE_WINDOW), KIVO_ALL(KIVO_SINGLE_MATCH)};
const QueryService::PagedTexts kGroupPageTexts{KIVO_ALL(kGroupSearchSql), KIVO_ALL(KIVO_GROUP_SCAN),
                                               KIVO_ALL(KIVO_GROUP_WINDOW), KIVO_ALL(KIVO_GROUP_MATCH)};

#undef KIVO_ALL
#undef KIVO_GROUP_MATCH
#undef KIVO_GROUP_WINDOW
#undef KIVO_GROUP_SCAN
#undef KIVO_GROUP_HAS_MATCH
#undef KIVO_SINGLE_MATCH
#undef KIVO_SINGLE_WINDOW
#undef KIVO_SINGLE_SCAN
#undef KIVO_LAST

// The brand of the last row of a statement bound to one id.
BrandPtr lastBrand(Statement& st)
{
    // Stays null when there is no row, which callers pass on as "absent".
    BrandPtr found;
    while (st.step()) {
        found = ManagerUtil::createBrand(st, 0);
    }
    return found;
}

// The brands of every remaining row of a statement.
QList<BrandPtr> allBrands(Statement& st)
{
    QList<BrandPtr> result;
    while (st.step()) {
        result.append(ManagerUtil::createBrand(st, 0));
    }
    return result;
}

// A row of the consolidated brand table: id, name.
const RowLayout<BrandConsolidated> kConsolidatedRow{&BrandConsolidated::consolidatedBrandId,
                                                    &BrandConsolidated::name};

}  // namespace

BrandPtr BrandManager::findBrand(qint64 brandId, const QString& /*language*/)
{
    return readFor(kFind, kFindSql, brandId, lastBrand);
}

BrandPtr BrandManager::Lookup::findBrand(qint64 brandId)
{
    const auto known = read_.constFind(brandId);
    if (known != read_.constEnd()) {
        // A stored null means the id was already looked up and not found, so it costs no second
        // query. Otherwise the caller gets a copy, and changing it leaves the stored record as it
        // was.
        return *known ? std::make_shared<Brand>(**known) : nullptr;
    }
    if (!statement_) {
        statement_.emplace(QString::fromLatin1(kFindSql));
    }
    // SQLite takes new bindings only on a reset statement, and the previous lookup has run this
    // one to its end.
    statement_->reset();
    statement_->bindInt32(1, brandId);
    BrandPtr found = lastBrand(*statement_);
    // A separate copy is stored, because the caller owns and may change the one returned.
    read_.insert(brandId, found ? std::make_shared<Brand>(*found) : nullptr);
    return found;
}

QList<std::shared_ptr<KivoObject>> BrandManager::findBrandsForSearchTerm(const QString& term,
                                                                          const QString& /*language*/,
                                                                          BrandKind consolidated)
{
    // The text depends on the kind, so this statement is prepared and
    // finalized within the call and never kept in the cache.
    const bool groups = consolidated == BrandKind::Consolidated;
    Statement st(QString::fromLatin1(groups ? kGroupSearchSql : kSingleSearchSql));
    st.bindText(1, containing(term.toLower()));
    QList<std::shared_ptr<KivoObject>> result;
    while (st.step()) {
        if (groups) {
            result.append(kConsolidatedRow.read(st));
        } else {
            result.append(ManagerUtil::createBrand(st, 0));
        }
    }
    return result;
}

SearchPage<KivoObject> BrandManager::findBrandsForSearchTermFrom(const QString& term, const QString& /*language*/,
                                                                 BrandKind consolidated, const SearchPosition& from,
                                                                 int count)
{
    const bool groups = consolidated == BrandKind::Consolidated;
    // One lower-cased pattern serves both the LIKE and the index expression, so the two always
    // describe the same search.
    const QString pattern = containing(term.toLower());
    // Slots, texts and the row reader below all hang on the same flag; mixing them would read
    // group rows as brands or the reverse.
    return searchPage<KivoObject>(groups ? kGroupPages : kSinglePages, groups ? kGroupPageTexts : kSinglePageTexts,
                                  QString(), pattern, SearchIndex::matchExpression(pattern), from, count,
                                  [groups](const Statement& st) -> std::shared_ptr<KivoObject> {
                                      if (groups) {
                                          return kConsolidatedRow.read(st);
                                      }
                                      return ManagerUtil::createBrand(st, 0);
                                  });
}

QList<BrandPtr> BrandManager::findBrandsForConsolidatedBrand(const BrandConsolidated& brandConsolidated)
{
    return readFor(kForConsolidated,
                   "select " KIVO_BRAND_COLUMNS("") " from brand where consolidated_brand_id = ? order by name",
                   brandConsolidated.consolidatedBrandId, allBrands);
}

QList<BrandPtr> BrandManager::findCelebrityBrands()
{
    // The columns repeat the order of KIVO_BRAND_COLUMNS, because allBrands() reads these rows
    // with createBrand() too.
    Statement st = statement(kCelebrity,
                             "select id, name, niche, selective, mass, masstige, direct_retail, artist, automobile, "
                             "celebrity, fashion_designer, fashion_retailer, luxury, sporty, owner_id, last_modified, "
                             "eng_search, consolidated_brand_id from brand where celebrity = 1");
    return allBrands(st);
}

BrandConsolidatedPtr BrandManager::findBrandConsolidated(qint64 consolidatedBrandId, const QString& /*language*/)
{
    // Selects id and name in the order of kConsolidatedRow.
    return lastRowFor(kConsolidated, "select id, name from consolidated_brand where id = ?", consolidatedBrandId,
                      kConsolidatedRow);
}

#undef KIVO_BRAND_COLUMNS

}  // namespace kivo
