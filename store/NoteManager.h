#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

namespace kivo {

// The query service for main notes.
class NoteManager : public QueryServiceOf<NoteManager> {
public:
    // The note with this id, named in the stored user language (the language
    // argument plays no part); null when absent.
    NotePtr findNote(qint64 noteId, const QString& language);
};

}  // namespace kivo
