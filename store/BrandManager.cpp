#include "store/BrandManager.h"

#include "store/ManagerUtil.h"

namespace kivo {

namespace {

enum Slot { kFind, kForConsolidated, kCelebrity, kConsolidated };

const char* const kFindSql =
    "select id, name, niche, selective, mass, masstige, direct_retail, artist, automobile, celebrity, "
    "fashion_designer, fashion_retailer, luxury, sporty, owner_id, last_modified, eng_search, consolidated_brand_id "
    "from brand where id = ?";

// The brand of the last row of a statement bound to one id.
BrandPtr lastBrand(Statement& st)
{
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
        return *known ? std::make_shared<Brand>(**known) : nullptr;
    }
    if (!statement_) {
        statement_.emplace(QString::fromLatin1(kFindSql));
    }
    statement_->reset();
    statement_->bindInt32(1, brandId);
    BrandPtr found = lastBrand(*statement_);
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
    Statement st(groups ? QStringLiteral("select * from consolidated_brand where id IN (select consolidated_brand_id "
                                         "FROM brand WHERE eng_search like ?001 GROUP BY consolidated_brand_id ) "
                                         "order by name")
                        : QStringLiteral("select id, name, niche, selective, mass, masstige, direct_retail, artist, "
                                         "automobile, celebrity, fashion_designer, fashion_retailer, luxury, sporty, "
                                         "owner_id, last_modified, eng_search, consolidated_brand_id from brand "
                                         "where eng_search like ?001 order by name"));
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

QList<BrandPtr> BrandManager::findBrandsForConsolidatedBrand(const BrandConsolidated& brandConsolidated)
{
    return readFor(kForConsolidated,
                   "select id, name, niche, selective, mass, masstige, direct_retail, artist, automobile, "
                   "celebrity, fashion_designer, fashion_retailer, luxury, sporty, owner_id, last_modified, "
                   "eng_search, consolidated_brand_id from brand where consolidated_brand_id = ? order by name",
                   brandConsolidated.consolidatedBrandId, allBrands);
}

QList<BrandPtr> BrandManager::findCelebrityBrands()
{
    Statement st = statement(kCelebrity,
                             "select id, name, niche, selective, mass, masstige, direct_retail, artist, automobile, "
                             "celebrity, fashion_designer, fashion_retailer, luxury, sporty, owner_id, last_modified, "
                             "eng_search, consolidated_brand_id from brand where celebrity = 1");
    return allBrands(st);
}

BrandConsolidatedPtr BrandManager::findBrandConsolidated(qint64 consolidatedBrandId, const QString& /*language*/)
{
    return lastRowFor(kConsolidated, "select id, name from consolidated_brand where id = ?", consolidatedBrandId,
                      kConsolidatedRow);
}

}  // namespace kivo
