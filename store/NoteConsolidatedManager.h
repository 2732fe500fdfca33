#pragma once

#include "store/QueryService.h"
#include "store/Records.h"
#include "store/SearchPage.h"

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
    // The same search read a page at a time: up to `count` notes from `from`
    // (a page's `next`, or a default position for the first page). Pages read
    // one after the other until one is at its end give exactly the notes, in
    // the order, of the whole search above; the search index narrows and
    // orders them when it is attached (see FragranceManager).
    SearchPage<NoteConsolidated> findNotesConsolidatedForSearchTermFrom(const QString& term, const QString& language,
                                                                       const SearchPosition& from, int count);
    // Every fragrance linked to the note, stocked or not, each once, in
    // fragrance-id order.
    QList<FragrancePtr> findFragrancesForNoteConsolidated(const NoteConsolidated& noteConsolidated,
                                                          const QString& language);
    // The same fragrances from place `offset` (0-based) of that order, at
    // most `count` of them, without reading the others' records.
    QList<FragrancePtr> findFragrancesForNoteConsolidatedAt(const NoteConsolidated& noteConsolidated,
                                                            const QString& language, int offset, int count);
    // How many fragrances findFragrancesForNoteConsolidated gives, without reading them.
    int countFragrancesForNoteConsolidated(const NoteConsolidated& noteConsolidated);
    // The notes linked to a fragrance, in row order. German reads the base
    // name: this statement does not select de_name.
    QList<NoteConsolidatedPtr> findNotesConsolidatedForFragrance(const Fragrance& fragrance, const QString& language);
};

}  // namespace kivo
