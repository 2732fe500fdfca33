#include "store/SupplierManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache SupplierManager::cache_;

SupplierManager::SupplierManager() : QueryService(cache_) {}

SupplierPtr SupplierManager::findSupplier(qint64 supplierId)
{
    Statement st = statement(kFind, "select name, url, last_modified from supplier where id = ?");
    st.bindInt(1, supplierId);
    SupplierPtr found;
    while (st.step()) {
        found = std::make_shared<Supplier>();
        found->supplierId = supplierId;
        found->supplierName = st.columnText(0);
        found->url = st.columnText(1);
        found->lastModifiedOn = st.columnDate(2);
    }
    return found;
}

}  // namespace kivo
