/*
 * Finds a supplier by id; the selected columns and the listed fields must stay in the same order.
 */
#include "store/SupplierManager.h"

namespace kivo {

SupplierPtr SupplierManager::findSupplier(qint64 supplierId)
{
    return lookup(0, "select name, url, last_modified from supplier where id = ?", &Supplier::supplierId, supplierId,
                  {&Supplier::supplierName, &Supplier::url, &Supplier::lastModifiedOn});
}

}  // namespace kivo
