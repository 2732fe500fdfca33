#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "screenbase/Handoff.h"
#include "screenbase/KivoBaseViewController.h"
#include "search/KivoSearchResultRowPainter.h"
#include "store/BrandManager.h"
#include "store/FragranceManager.h"
#include "store/NoteConsolidatedManager.h"

#include <QPointer>

#include <memory>

namespace kivo {

// The search screen: one text field above a single-column list of matches,
// in the mode the home screen chose (match my favourite, brand, scent). The
// list is queried afresh on every change of the text, with no delay and no
// minimum length; a chosen row leads to the details page, the not-stocked
// page or the results grid. The keyboard's overlap with the list becomes the
// list's bottom inset, so its last rows can be scrolled into sight. Coming
// back to the screen finds the text, the list and the choice as they were.
//
// Ownership: the screen owns the field and the list (children of its view)
// and the row painter the list's rows borrow; it shares the records and
// borrows the query services of the kiosk's services.
// Threads: main thread only, like every screen.
class KivoSearchViewController : public KivoBaseViewController,
                                 public SearchModeReceiver,
                                 public TableViewDataSource,
                                 public TableViewDelegate {
    Q_OBJECT
public:
    static const QString kIdentifier;  // "search_view"

    explicit KivoSearchViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoSearchViewController() override;

    // The mode, set before the screen loads. A value outside the three modes
    // queries nothing and leaves the list empty.
    void setSearchMode(SearchMode mode) override;
    SearchMode searchType() const { return searchType_; }
    // Brand mode: whether brand groups are searched instead of single
    // brands (the configuration's "consolidated_brand_search_on").
    bool consolidated() const { return consolidated_; }

    // The rows read so far. The list is read page by page: the rows on
    // screen and a page beyond them, and further pages as the customer
    // scrolls towards the end of what is read.
    const QList<std::shared_ptr<KivoObject>>& results() const { return results_; }
    // Whether every row of the current text has been read.
    bool resultsComplete() const { return resultsComplete_; }
    // Reads the next page of rows (nothing once every row is read); the
    // list shows them at once.
    void readMoreResults();
    FragrancePtr selectedFragrance() const { return selectedFragrance_; }
    BrandPtr selectedBrand() const { return selectedBrand_; }
    BrandConsolidatedPtr selectedConsolidatedBrand() const { return selectedConsolidatedBrand_; }
    NoteConsolidatedPtr selectedNote() const { return selectedNote_; }

    TextField* searchTextField() const { return searchTextField_; }
    TableView* resultsTableView() const { return resultsTableView_; }

    // The text changed: query, reload the list, re-arm the kiosk timeout.
    void searchTextUpdated();
    // The keyboard moved: its overlap with the list becomes the list's
    // bottom inset.
    void keyboardDidChangeFrame(const QRect& keyboardFrame);

    void configureView() override;

    // How the rows are drawn; their texts' scale (1.0 by default) sets their
    // fonts and height.
    const KivoSearchResultRowPainter& rowPainter() const { return rowPainter_; }
    // Draws the rows at `scale` (1.5 in large-text mode): taller rows, so
    // fewer show; the list is laid out again at once when it is loaded.
    void setTextScale(qreal scale);
    // The services' text scale reaches the rows' painter.
    void applyTextScale(qreal scale) override { setTextScale(scale); }

    int numberOfRowsInSection(TableView& view, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView& view, const IndexPath& path) override;
    qreal heightForRowAtIndexPath(TableView& view, const IndexPath& path) override;
    bool willSelectRowAtIndexPath(TableView& view, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& view, const IndexPath& path) override;

    // A page of a search: more than a screen of rows (about ten
    // show above the keyboard, a dozen without it), so the first page fills
    // the list, and the next one is asked for while a few read rows are still
    // below.
    static constexpr int kSearchPageRows = 40;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;

private:
    // The first page of the mode's rows for `text` (the rest are read by
    // readMoreResults).
    QList<std::shared_ptr<KivoObject>> query(const QString& text);
    // Appends the next page of the mode's search to `rows`.
    void readPage(QList<std::shared_ptr<KivoObject>>& rows);
    // Asks for the next page once the event loop is free, when a row near
    // the end of what is read is about to show.
    void scheduleMoreResults(int row);

    SearchMode searchType_ = SearchMode::Fragrance;
    bool consolidated_ = false;
    QList<std::shared_ptr<KivoObject>> results_;
    QString searchedText_;          // the text of the rows read so far
    SearchPosition nextPage_;       // where the search's next page starts
    bool resultsComplete_ = true;
    bool morePending_ = false;      // a page is asked for and not yet read
    FragrancePtr selectedFragrance_;
    BrandPtr selectedBrand_;
    BrandConsolidatedPtr selectedConsolidatedBrand_;
    NoteConsolidatedPtr selectedNote_;

    KivoSearchResultRowPainter rowPainter_;
    QPointer<TextField> searchTextField_;
    QPointer<TableView> resultsTableView_;
};

}  // namespace kivo
