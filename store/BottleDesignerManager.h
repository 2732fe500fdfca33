#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for bottle designers.
class BottleDesignerManager : public QueryServiceOf<BottleDesignerManager> {
public:
    // The designer with this id; null when absent.
    BottleDesignerPtr findBottleDesigner(qint64 bottleDesignerId);
};

}  // namespace kivo
