#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for brand owners.
class OwnerManager : public QueryService {
public:
    OwnerManager();

    // The owner with this id; null when absent.
    OwnerPtr findOwner(qint64 ownerId);

private:
    static StatementCache cache_;
};

}  // namespace kivo
