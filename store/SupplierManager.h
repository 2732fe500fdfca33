#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for suppliers.
class SupplierManager : public QueryServiceOf<SupplierManager> {
public:
    // The supplier with this id; null when absent.
    SupplierPtr findSupplier(qint64 supplierId);
};

}  // namespace kivo
