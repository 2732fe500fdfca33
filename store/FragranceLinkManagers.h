#pragma once

// The query services for the link tables that join a fragrance to one perfumer,
// supplier or bottle designer. Each is the one link reader (FragranceLinkService)
// with its own table: find (fragrance id, other id) and deleteAll come from
// the reader; the two list operations keep each service's own names.

#include "store/FragranceLinkService.h"

namespace kivo {

// The query service for the links between fragrances and perfumers.
class PerfumerFragranceLinkManager
    : public FragranceLinkService<PerfumerFragranceLinkManager, PerfumerFragranceLink> {
public:
    PerfumerFragranceLinkManager();

    // The perfumer links of a fragrance, in row order.
    QList<PerfumerFragranceLinkPtr> findForFragrance(const Fragrance& fragrance)
    {
        return linksForFragrance(fragrance);
    }
    // The fragrance links of a perfumer, in row order.
    QList<PerfumerFragranceLinkPtr> findForPerfumer(const Perfumer& perfumer)
    {
        return linksForOther(perfumer.perfumerId);
    }
};

// The query service for the links between fragrances and suppliers.
class SupplierFragranceLinkManager
    : public FragranceLinkService<SupplierFragranceLinkManager, SupplierFragranceLink> {
public:
    SupplierFragranceLinkManager();

    // The supplier links of a fragrance, in row order.
    QList<SupplierFragranceLinkPtr> findByFragrance(const Fragrance& fragrance)
    {
        return linksForFragrance(fragrance);
    }
    // The fragrance links of a supplier, in row order.
    QList<SupplierFragranceLinkPtr> findBySupplier(const Supplier& supplier)
    {
        return linksForOther(supplier.supplierId);
    }
};

// The query service for the links between fragrances and bottle designers.
class BottleDesignerFragranceLinkManager
    : public FragranceLinkService<BottleDesignerFragranceLinkManager, BottleDesignerFragranceLink> {
public:
    BottleDesignerFragranceLinkManager();

    // The designer links of a fragrance, in row order.
    QList<BottleDesignerFragranceLinkPtr> findByFragrance(const Fragrance& fragrance)
    {
        return linksForFragrance(fragrance);
    }
    // The fragrance links of a designer, in row order.
    QList<BottleDesignerFragranceLinkPtr> findByBottleDesigner(const BottleDesigner& bottleDesigner)
    {
        return linksForOther(bottleDesigner.bottleDesignerId);
    }
};

}  // namespace kivo
