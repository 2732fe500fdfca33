#include "store/SubNoteManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

SubNotePtr SubNoteManager::findSubNote(const QString& subNoteId)
{
    if (subNoteId.isNull()) {
        return nullptr;
    }
    Statement st = statement(kFind, "select sub_note, last_modified from sub_note where id = ?");
    st.bindText(1, subNoteId);
    return RowLayout<SubNote>{&SubNote::subNote, &SubNote::lastModifiedOn}.readLast(
        st, knownRecord(&SubNote::subNoteId, subNoteId));
}

}  // namespace kivo
