#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for sub-notes, whose ids are text codes.
class SubNoteManager : public QueryServiceOf<SubNoteManager> {
public:
    // The sub-note with this code; null when absent, and null without a query
    // when the code itself is absent.
    SubNotePtr findSubNote(const QString& subNoteId);
};

}  // namespace kivo
