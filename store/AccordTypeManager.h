#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for accord types.
class AccordTypeManager : public QueryService {
public:
    AccordTypeManager();

    // The accord type with this id; null when absent.
    AccordTypePtr findAccordType(qint64 accordTypeId);

private:
    static StatementCache cache_;
};

}  // namespace kivo
