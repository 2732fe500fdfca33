#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for fragrance families.
class FamilyManager : public QueryServiceOf<FamilyManager> {
public:
    // The family with this id, its name in `language` (absent when that
    // translation is NULL); null when absent.
    FamilyPtr findFamily(qint64 familyId, const QString& language);
};

}  // namespace kivo
