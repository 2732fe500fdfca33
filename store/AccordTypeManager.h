#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for accord types.
class AccordTypeManager : public QueryServiceOf<AccordTypeManager> {
public:
    // The accord type with this id; null when absent.
    AccordTypePtr findAccordType(qint64 accordTypeId);
};

}  // namespace kivo
