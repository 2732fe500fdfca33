#pragma once

#include "store/Records.h"

#include <QList>
#include <QString>

#include <memory>

namespace kivo {

class FragranceManager;
class NoteConsolidatedManager;

// A list of fragrances that one screen hands to another: either rows given
// whole, or a family's, a style's or an ingredient's list
// (FragranceManager::findFragrancesForFamily, ::findFragrancesForFragranceStyle,
// NoteConsolidatedManager::findFragrancesForNoteConsolidated), whose size is
// asked for once and whose rows are read a page at a time as they are asked
// for, through the query service the caller hands in. Only a few pages are held, those around the rows last
// asked for, so a list of tens of thousands of fragrances costs what a
// screen of them costs. Either way the rows and their order are the list's.
//
// Ownership: copies share one list and the pages read so far; the records
// are shared with whoever takes them. A paged list borrows its query service,
// which must outlive every copy (the kiosk's services' own, for a screen).
// Threads: the thread that made the list (a screen's, the main thread).
class FragranceList {
public:
    FragranceList() = default;
    // A list given whole (implicit: wherever a list of records is handed on).
    FragranceList(QList<FragrancePtr> rows);  // NOLINT(google-explicit-constructor)

    // The stocked fragrances the family recommends, in the family's order,
    // named in `language`.
    static FragranceList ofFamily(FragranceManager& fragrances, const Family& family, const QString& language);
    // The stocked fragrances of the style, in the style's order, named in
    // `language`.
    static FragranceList ofStyle(FragranceManager& fragrances, const FragranceStyle& style,
                                 const QString& language);
    // Every fragrance linked to the ingredient, stocked or not, each once, by
    // id, named in `language`.
    static FragranceList ofNote(NoteConsolidatedManager& notes, const NoteConsolidated& note,
                                const QString& language);

    int size() const;
    bool isEmpty() const { return size() == 0; }
    // The row at `index`; null outside the list. A row of a family's list is
    // read with its page when that page is not held.
    FragrancePtr at(int index) const;
    // Every row, read whole: for a screen that shows them all at once.
    QList<FragrancePtr> toList() const;

private:
    class Pages;
    // A list read through `manager`'s three calls for `key`.
    template <auto Count, auto ReadAt, auto ReadAll, typename Manager, typename Key>
    static FragranceList paged(Manager& manager, const Key& key, const QString& language);

    QList<FragrancePtr> rows_;
    std::shared_ptr<Pages> pages_;
};

}  // namespace kivo
