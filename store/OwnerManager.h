#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for brand owners.
class OwnerManager : public QueryServiceOf<OwnerManager> {
public:
    // The owner with this id; null when absent.
    OwnerPtr findOwner(qint64 ownerId);
};

}  // namespace kivo
