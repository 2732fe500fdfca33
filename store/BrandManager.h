#pragma once

#include "store/QueryService.h"
#include "store/Records.h"
#include "store/SearchPage.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kivo {

// The query service for brands and consolidated brands (brand groups). Brand
// names are not translated: the language arguments play no part.
class BrandManager : public QueryServiceOf<BrandManager> {
public:
    // What the brand search lists.
    enum class BrandKind {
        Single,        // Brand records, by brand name
        Consolidated,  // BrandConsolidated records, each group once, by group name
    };

    // Finds brands by id for the rows of one query with a single statement,
    // prepared on first use and finalized when the lookup ends, instead of a
    // new service (and a new statement) per row. A brand already read in this
    // lookup is copied instead of read again: every call still returns a
    // record of its own with the same values findBrand would give (the
    // catalogue cannot change while the database lock is held, and the lookup
    // is used only under it).
    class Lookup {
    public:
        Lookup() = default;
        Lookup(const Lookup&) = delete;
        Lookup& operator=(const Lookup&) = delete;
        BrandPtr findBrand(qint64 brandId);

    private:
        std::optional<Statement> statement_;
        QHash<qint64, BrandPtr> read_;  // null: no such brand
    };

    // The brand with this id; null when absent.
    BrandPtr findBrand(qint64 brandId, const QString& language);
    // The brands (or brand groups) whose brand search text contains `term`
    // (lower-cased; "%" and "_" keep their LIKE meaning). The records are
    // Brand or BrandConsolidated as `consolidated` says. The statement is
    // prepared and finalized within the call.
    QList<std::shared_ptr<KivoObject>> findBrandsForSearchTerm(const QString& term, const QString& language,
                                                                BrandKind consolidated);
    // The same search read a page at a time: up to `count` records from
    // `from` (a page's `next`, or a default position for the first page).
    // Pages read one after the other until one is at its end give exactly
    // the records, in the order, of the whole search above; the search
    // index narrows and orders them when it is attached (see
    // FragranceManager). These statements stay prepared between pages.
    SearchPage<KivoObject> findBrandsForSearchTermFrom(const QString& term, const QString& language,
                                                       BrandKind consolidated, const SearchPosition& from,
                                                       int count);
    // The member brands of a brand group, by name.
    QList<BrandPtr> findBrandsForConsolidatedBrand(const BrandConsolidated& brandConsolidated);
    // The celebrity brands, in row order.
    QList<BrandPtr> findCelebrityBrands();
    // The brand group with this id; null when absent.
    BrandConsolidatedPtr findBrandConsolidated(qint64 consolidatedBrandId, const QString& language);
};

}  // namespace kivo
