/*
 * Finds a story by id in one query.
 */
#include "store/StoryManager.h"

namespace kivo {

StoryPtr StoryManager::findStory(qint64 storyId, const QString& language)
{
    // The numbers {0, 2, 3, 4} are result columns: story, then the fr, nl and de texts. Column 1
    // is last_modified, so reordering the select means renumbering them.
    return lookup(0, "select story, last_modified, fr_story, nl_story, de_story from story where id = ?",
                  &Story::storyId, storyId,
                  RowLayout<Story>{&Story::safeStory, &Story::lastModifiedOn}.withTranslation(&Story::story, language,
                                                                                               {0, 2, 3, 4}));
}

}  // namespace kivo
