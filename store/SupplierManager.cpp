#include "store/SupplierManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache SupplierManager::cache_;

SupplierManager::SupplierManager() : QueryService(cache_) {}

SupplierPtr SupplierManager::findSupplier(qint64 supplierId)
{
    Statement st = statement(kFind, "select name, url, last_modified from supplier where id = ?");
    st.bindInt32(1, supplierId);
    return RowLayout<Supplier>{&Supplier::supplierName, &Supplier::url, &Supplier::lastModifiedOn}.readLast(
        st, knownRecord(&Supplier::supplierId, supplierId));
}

}  // namespace kivo
