#include "store/SubNoteManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache SubNoteManager::cache_;

SubNoteManager::SubNoteManager() : QueryService(cache_) {}

SubNotePtr SubNoteManager::findSubNote(const QString& subNoteId)
{
    if (subNoteId.isNull()) {
        return nullptr;
    }
    Statement st = statement(kFind, "select sub_note, last_modified from sub_note where id = ?");
    st.bindText(1, subNoteId);
    SubNotePtr found;
    while (st.step()) {
        found = std::make_shared<SubNote>();
        found->subNoteId = subNoteId;
        found->subNote = st.columnText(0);
        found->lastModifiedOn = st.columnDate(1);
    }
    return found;
}

}  // namespace kivo
