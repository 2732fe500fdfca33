#include "store/SupplierFragranceLinkManager.h"

namespace kivo {

namespace {

enum Slot { kFind, kByFragrance, kBySupplier, kDeleteAll };

// Rows of the link table by position: supplier_id, fragrance_id, last_modified.
QList<SupplierFragranceLinkPtr> linksFromRows(Statement& st)
{
    QList<SupplierFragranceLinkPtr> result;
    while (st.step()) {
        auto link = std::make_shared<SupplierFragranceLink>();
        link->supplierId = st.columnInt(0);
        link->fragranceId = st.columnInt(1);
        link->lastModifiedOn = st.columnDate(2);
        result.append(std::move(link));
    }
    return result;
}

}  // namespace

StatementCache SupplierFragranceLinkManager::cache_;

SupplierFragranceLinkManager::SupplierFragranceLinkManager() : QueryService(cache_) {}

SupplierFragranceLinkPtr SupplierFragranceLinkManager::find(qint64 fragranceId, qint64 supplierId)
{
    Statement st = statement(kFind,
                             "select last_modified from supplier_fragrance_link where fragrance_id = ? and "
                             "supplier_id = ?");
    st.bindInt(1, fragranceId);
    st.bindInt(2, supplierId);
    SupplierFragranceLinkPtr found;
    while (st.step()) {
        found = std::make_shared<SupplierFragranceLink>();
        found->fragranceId = fragranceId;
        found->supplierId = supplierId;
        found->lastModifiedOn = st.columnDate(0);
    }
    return found;
}

QList<SupplierFragranceLinkPtr> SupplierFragranceLinkManager::findByFragrance(const Fragrance& fragrance)
{
    Statement st = statement(kByFragrance, "select * from supplier_fragrance_link where fragrance_id = ?");
    st.bindInt(1, fragrance.fragranceId);
    return linksFromRows(st);
}

QList<SupplierFragranceLinkPtr> SupplierFragranceLinkManager::findBySupplier(const Supplier& supplier)
{
    Statement st = statement(kBySupplier, "select * from supplier_fragrance_link where supplier_id = ?");
    st.bindInt(1, supplier.supplierId);
    return linksFromRows(st);
}

void SupplierFragranceLinkManager::deleteAll()
{
    Statement st = statement(kDeleteAll, "delete from supplier_fragrance_link");
    st.step();
}

}  // namespace kivo
