#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>

namespace kivo {

// The query service for the links between fragrances and suppliers.
class SupplierFragranceLinkManager : public QueryServiceOf<SupplierFragranceLinkManager> {
public:
    // The link of one fragrance and one supplier; null when absent.
    SupplierFragranceLinkPtr find(qint64 fragranceId, qint64 supplierId);
    // The supplier links of a fragrance, in row order.
    QList<SupplierFragranceLinkPtr> findByFragrance(const Fragrance& fragrance);
    // The fragrance links of a supplier, in row order.
    QList<SupplierFragranceLinkPtr> findBySupplier(const Supplier& supplier);
    // Deletes every link.
    void deleteAll();
};

}  // namespace kivo
