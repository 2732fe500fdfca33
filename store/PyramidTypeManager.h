#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for pyramid levels (1 top, 2 middle, 3 bottom).
class PyramidTypeManager : public QueryServiceOf<PyramidTypeManager> {
public:
    // The pyramid type with this id; null when absent.
    PyramidTypePtr findPyramidType(qint64 pyramidTypeId);
};

}  // namespace kivo
