#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for suppliers.
class SupplierManager : public QueryService {
public:
    SupplierManager();

    // The supplier with this id; null when absent.
    SupplierPtr findSupplier(qint64 supplierId);

private:
    static StatementCache cache_;
};

}  // namespace kivo
