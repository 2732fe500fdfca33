#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for fragrance stories.
class StoryManager : public QueryServiceOf<StoryManager> {
public:
    // The story with this id, its text in `language` (absent when that
    // translation is NULL); null when absent.
    StoryPtr findStory(qint64 storyId, const QString& language);
};

}  // namespace kivo
