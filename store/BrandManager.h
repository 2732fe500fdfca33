#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>
#include <QString>

#include <memory>

namespace kivo {

// The query service for brands and consolidated brands (brand groups). Brand
// names are not translated: the language arguments play no part.
class BrandManager : public QueryService {
public:
    // What the brand search lists.
    enum class BrandKind {
        Single,        // Brand records, by brand name
        Consolidated,  // BrandConsolidated records, each group once, by group name
    };

    BrandManager();

    // The brand with this id; null when absent.
    BrandPtr findBrand(qint64 brandId, const QString& language);
    // The brands (or brand groups) whose brand search text contains `term`
    // (lower-cased; "%" and "_" keep their LIKE meaning). The records are
    // Brand or BrandConsolidated as `consolidated` says. The statement is
    // prepared and finalized within the call.
    QList<std::shared_ptr<KivoObject>> findBrandsForSearchTerm(const QString& term, const QString& language,
                                                                BrandKind consolidated);
    // The member brands of a brand group, by name.
    QList<BrandPtr> findBrandsForConsolidatedBrand(const BrandConsolidated& brandConsolidated);
    // The celebrity brands, in row order.
    QList<BrandPtr> findCelebrityBrands();
    // The brand group with this id; null when absent.
    BrandConsolidatedPtr findBrandConsolidated(qint64 consolidatedBrandId, const QString& language);

private:
    static StatementCache cache_;
};

}  // namespace kivo
