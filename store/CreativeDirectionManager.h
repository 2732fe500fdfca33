#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for a fragrance's creative direction.
class CreativeDirectionManager : public QueryServiceOf<CreativeDirectionManager> {
public:
    // The creative direction of the fragrance with this id; null when absent.
    CreativeDirectionPtr findCreativeDirection(qint64 fragranceId);
};

}  // namespace kivo
