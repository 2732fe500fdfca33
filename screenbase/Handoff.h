#pragma once

#include "store/FragranceList.h"
#include "store/Records.h"

#include <QList>
#include <QString>

namespace kivo {

// Typed hand-offs between screens. Screens of different folders never
// include each other; a destination implements the receivers for what it
// takes, and a route (Routes.h) hands the opener's payload over through
// them:
//
//     open(Routes::fragranceDetails, fragrance);
//
// A route that opens a screen of another kind simply finds no receiver, so a
// destination is only ever filled by data meant for it.

// The three modes of the search screen, as the home screen chooses them.
enum class SearchMode { Fragrance = 0, Brand = 1, Scent = 2 };

// What the results grid is handed: the fragrances (a family's or an
// ingredient's read page by page as they are shown), its title, and the
// header above them (a picture with a caption, or an ingredient). Null texts
// and a null note leave the grid's own.
struct ResultsList {
    FragranceList fragrances;
    QString title;
    QString headerImage;
    QString headerTitle;
    NoteConsolidatedPtr note;
};

// What a style's list is handed: the style (null for an explore item) and
// its fragrances (a style's read page by page as they are shown).
struct StyleSelection {
    FragranceStylePtr style;
    FragranceList fragrances;
};

// What every receiver below shares: a virtual destructor, so that a screen
// held through one of its receivers is deleted whole.
class HandoffReceiver {
public:
    virtual ~HandoffReceiver() = default;
};

// A screen about one fragrance (details, pyramid, not stocked).
class FragranceReceiver : public HandoffReceiver {
public:
    virtual void setFragrance(FragrancePtr fragrance) = 0;
};

// A screen that shows a list of fragrances chosen by its opener.
class FragranceListReceiver : public HandoffReceiver {
public:
    virtual void setFragrances(const QList<FragrancePtr>& fragrances) = 0;
    // A list that may be read page by page as it is shown (a family's). A
    // screen that shows every row at once takes them all.
    virtual void setFragranceList(const FragranceList& fragrances) { setFragrances(fragrances.toList()); }
    // The screen's title; not displayed, since the bar shows the logo.
    virtual void setResultsTitle(const QString& title) = 0;
};

// The header above a results list: a picture with a caption, or the name of
// an ingredient. A null picture name and a null note mean no header.
class ResultsHeaderReceiver : public HandoffReceiver {
public:
    virtual void setHeaderImage(const QString& imageName) = 0;
    virtual void setHeaderTitle(const QString& title) = 0;
    virtual void setNote(NoteConsolidatedPtr note) = 0;
};

// The search screen, told which of its modes to show.
class SearchModeReceiver : public HandoffReceiver {
public:
    virtual void setSearchMode(SearchMode mode) = 0;
};

// A screen about one style (the style's fragrances).
class StyleReceiver : public HandoffReceiver {
public:
    virtual void setStyle(FragranceStylePtr style) = 0;
};

}  // namespace kivo
