#include "store/StoryManager.h"

#include "platform/core/LanguageUtil.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StoryPtr StoryManager::findStory(qint64 storyId, const QString& language)
{
    Statement st = statement(kFind, "select story, last_modified, fr_story, nl_story, de_story from story where id = ?");
    st.bindInt32(1, storyId);
    StoryPtr found;
    while (st.step()) {
        found = std::make_shared<Story>();
        found->storyId = storyId;
        found->safeStory = st.columnText(0);
        found->lastModifiedOn = st.columnDate(1);
        found->story =
            LanguageUtil::chooseText(language, found->safeStory, st.columnText(2), st.columnText(3), st.columnText(4));
    }
    return found;
}

}  // namespace kivo
