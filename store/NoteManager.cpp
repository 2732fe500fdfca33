#include "store/NoteManager.h"

#include "platform/core/LanguageUtil.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

NotePtr NoteManager::findNote(qint64 noteId, const QString& /*language*/)
{
    const QString userLanguage = LanguageUtil::userLanguage();
    Statement st = statement(kFind, "select name, fr_name, nl_name, de_name, sort_order, last_modified from note where id = ?");
    st.bindInt32(1, noteId);
    NotePtr found;
    while (st.step()) {
        found = std::make_shared<Note>();
        found->noteId = noteId;
        found->noteName = LanguageUtil::chooseText(userLanguage, st.columnText(0), st.columnText(1), st.columnText(2),
                                                   st.columnText(3));
        found->sortOrder = st.columnInt32(4);
        found->lastModifiedOn = st.columnDate(5);
    }
    return found;
}

}  // namespace kivo
