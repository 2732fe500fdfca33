#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>
#include <QString>

namespace kivo {

// The query service for consolidated notes, the ingredients of the scent
// search, and the fragrances linked to them.
class NoteConsolidatedManager : public LanguageSearchService<NoteConsolidatedManager> {
public:
    // The consolidated note with this id, named in `language`; null when absent.
    NoteConsolidatedPtr findNoteConsolidated(qint64 noteConsolidatedId, const QString& language);
    // The notes whose name in the search language contains `term`
    // (lower-cased; "%" and "_" keep their LIKE meaning), ordered by that name.
    // The stored user language wins over `language` when they differ.
    QList<NoteConsolidatedPtr> findNotesConsolidatedForSearchTerm(const QString& term, const QString& language);
    // Every fragrance linked to the note, stocked or not, each once, in
    // fragrance-id order.
    QList<FragrancePtr> findFragrancesForNoteConsolidated(const NoteConsolidated& noteConsolidated,
                                                          const QString& language);
    // The notes linked to a fragrance, in row order. German reads the base
    // name: this statement does not select de_name.
    QList<NoteConsolidatedPtr> findNotesConsolidatedForFragrance(const Fragrance& fragrance, const QString& language);
};

}  // namespace kivo
