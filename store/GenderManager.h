#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for genders (1 female, 2 male, others shared).
class GenderManager : public QueryServiceOf<GenderManager> {
public:
    // The gender with this id; null when absent.
    GenderPtr findGender(qint64 genderId);
};

}  // namespace kivo
