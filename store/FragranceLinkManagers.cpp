/*
 * Gives the shared link reader one constant per link table, holding its statements and row layout,
 * so the three constructors only choose which table the inherited operations work on.
 */
#include "store/FragranceLinkManagers.h"

namespace kivo {

namespace {

// Whole rows are matched to fields by position, so the layout follows the table's columns, while
// findSql takes the fragrance id first although perfumer_id is the first column.
const FragranceLinkTable<PerfumerFragranceLink> kPerfumerLinks{
    &PerfumerFragranceLink::perfumerId,
    // perfumer_id, fragrance_id, last_modified
    {&PerfumerFragranceLink::perfumerId, &PerfumerFragranceLink::fragranceId, &PerfumerFragranceLink::lastModifiedOn},
    "select last_modified from perfumer_fragrance_link where fragrance_id = ? and perfumer_id = ?",
    "select * from perfumer_fragrance_link where fragrance_id = ?",
    "select * from perfumer_fragrance_link where perfumer_id = ?",
    "delete from perfumer_fragrance_link",
};

const FragranceLinkTable<SupplierFragranceLink> kSupplierLinks{
    &SupplierFragranceLink::supplierId,
    // supplier_id, fragrance_id, last_modified
    {&SupplierFragranceLink::supplierId, &SupplierFragranceLink::fragranceId, &SupplierFragranceLink::lastModifiedOn},
    "select last_modified from supplier_fragrance_link where fragrance_id = ? and supplier_id = ?",
    "select * from supplier_fragrance_link where fragrance_id = ?",
    "select * from supplier_fragrance_link where supplier_id = ?",
    "delete from supplier_fragrance_link",
};

// Here fragrance_id comes first: a row starting 12, 5 is fragrance 12 with designer 5. Both fields
// are qint64, so swapping them would still compile and exchange the ids.
const FragranceLinkTable<BottleDesignerFragranceLink> kBottleDesignerLinks{
    &BottleDesignerFragranceLink::bottleDesignerId,
    // fragrance_id, bottle_designer_id, last_modified
    {&BottleDesignerFragranceLink::fragranceId, &BottleDesignerFragranceLink::bottleDesignerId,
     &BottleDesignerFragranceLink::lastModifiedOn},
    "select last_modified from bottle_designer_fragrance_link where fragrance_id = ? and bottle_designer_id = ?",
    "select * from bottle_designer_fragrance_link where fragrance_id = ?",
    "select * from bottle_designer_fragrance_link where bottle_designer_id = ?",
    "delete from bottle_designer_fragrance_link",
};

}  // namespace

// The base keeps a reference, not a copy; the constant's static storage keeps it valid, where a
// temporary would dangle.
PerfumerFragranceLinkManager::PerfumerFragranceLinkManager() : FragranceLinkService(kPerfumerLinks) {}

SupplierFragranceLinkManager::SupplierFragranceLinkManager() : FragranceLinkService(kSupplierLinks) {}

BottleDesignerFragranceLinkManager::BottleDesignerFragranceLinkManager()
    : FragranceLinkService(kBottleDesignerLinks)
{
}

}  // namespace kivo
