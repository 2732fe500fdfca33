/*
 * Finds a sub-note by its text code with one query.
 */
#include "store/SubNoteManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

SubNotePtr SubNoteManager::findSubNote(const QString& subNoteId)
{
    // A null string stops here; an empty one that is not null still goes to the query.
    if (subNoteId.isNull()) {
        return nullptr;
    }
    return lookup(kFind, "select sub_note, last_modified from sub_note where id = ?", &SubNote::subNoteId, subNoteId,
                  {&SubNote::subNote, &SubNote::lastModifiedOn});
}

}  // namespace kivo
