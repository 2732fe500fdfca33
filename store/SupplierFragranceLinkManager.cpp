/*
 * Reads the link table by pair, by fragrance or by supplier, and can empty it. The two list
 * queries select whole rows and share one row layout, whereas the pair query selects just the date
 * and takes both ids from its arguments.
 */
#include "store/SupplierFragranceLinkManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {

// Each query needs its own number, because the class's cache keeps one statement per slot.
enum Slot { kFind, kByFragrance, kBySupplier, kDeleteAll };

using Link = SupplierFragranceLink;

// A whole row of the link table: supplier_id, fragrance_id, last_modified.
const RowLayout<Link> kLinkRow{&Link::supplierId, &Link::fragranceId, &Link::lastModifiedOn};

}  // namespace

SupplierFragranceLinkPtr SupplierFragranceLinkManager::find(qint64 fragranceId, qint64 supplierId)
{
    Statement st = statement(kFind,
                             "select last_modified from supplier_fragrance_link where fragrance_id = ? and "
                             "supplier_id = ?");
    st.bindInt32(1, fragranceId);
    st.bindInt32(2, supplierId);
    // The selected row holds no ids, so the known record supplies both and the layout fills in
    // last_modified alone.
    return RowLayout<Link>{&Link::lastModifiedOn}.readLast(
        st, knownRecord(&Link::fragranceId, fragranceId, &Link::supplierId, supplierId));
}

QList<SupplierFragranceLinkPtr> SupplierFragranceLinkManager::findByFragrance(const Fragrance& fragrance)
{
    return rowsFor(kByFragrance, "select * from supplier_fragrance_link where fragrance_id = ?", fragrance.fragranceId,
                   kLinkRow);
}

QList<SupplierFragranceLinkPtr> SupplierFragranceLinkManager::findBySupplier(const Supplier& supplier)
{
    return rowsFor(kBySupplier, "select * from supplier_fragrance_link where supplier_id = ?", supplier.supplierId,
                   kLinkRow);
}

void SupplierFragranceLinkManager::deleteAll()
{
    execute(kDeleteAll, "delete from supplier_fragrance_link");
}

}  // namespace kivo
