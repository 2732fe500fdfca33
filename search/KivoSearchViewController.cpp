/*
 * Runs a live search: the text in a field is matched against the catalogue's fragrances, brands or
 * notes, and the matches fill a table. viewDidLoad and each text change go through query, which
 * starts a search and reads its first rows with readPage; when a row near the end is asked for,
 * scheduleMoreResults posts a readMoreResults that appends the next page. These share results_,
 * searchedText_, nextPage_ and resultsComplete_, which must describe the same search. A choice
 * takes two calls: willSelectRowAtIndexPath stores the record, then didSelectRowAtIndexPath logs
 * it and opens the next screen.
 */
#include "search/KivoSearchViewController.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "search/KivoSearchResultTableViewCell.h"
#include "store/DeviceManager.h"
#include "screenbase/KioskServices.h"
#include "util/Fonts.h"

#include <QTimer>

#include <utility>

namespace kivo {

const QString KivoSearchViewController::kIdentifier = QStringLiteral("search_view");

namespace {

const QString kResultCell = QStringLiteral("result_cell");

// A row among the last 16 read asks for the next page: with 40 rows read, rows 0 to 23 ask for
// nothing and row 24 is the first that does.
constexpr int kReadAheadRows = 16;

// Activity-log action types of the three kinds of choice.
constexpr int kActionFragrance = 1;
constexpr int kActionBrand = 2;
constexpr int kActionNote = 6;

const char* placeholderKey(SearchMode mode)
{
    switch (mode) {
    case SearchMode::Fragrance:
        return "match_my_favourite_perfume.search_box";
    case SearchMode::Brand:
        return "search_by_brand.search_box";
    case SearchMode::Scent:
        return "search_by_scent.search_box";
    default:
        return nullptr;
    }
}

}  // namespace

KivoSearchViewController::KivoSearchViewController(KioskServices& services, QObject* parent)
    : KivoBaseViewController(services, parent)
{
}

KivoSearchViewController::~KivoSearchViewController()
{
    // The table was given this screen as its data source and delegate, and its rows borrow
    // rowPainter_. Members are destroyed once this body ends, so the list has to be dealt with
    // here, while both are still whole.
    releaseList(resultsTableView_);
}

// Only stores the mode. The brand setting, the placeholder and the first query read it later, so a
// change after viewDidLoad neither reloads the list nor looks up the brand setting.
void KivoSearchViewController::setSearchMode(SearchMode mode)
{
    searchType_ = mode;
}

void KivoSearchViewController::loadView()
{
    QWidget* root = makeFilledView(QStringLiteral("view"), QColor::fromRgbF(0.9, 0.9, 0.9, 1.0));

    auto* field = new TextField(root);
    field->setObjectName(QStringLiteral("searchTextField"));
    field->setClearButtonEnabled(true);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 1px solid #b8b8bd; border-radius: 8px;"
        " padding: 0 14px; } QLineEdit:focus { border: 2px solid #1c1c1e; }"));
    // The text colour through the palette, not the style sheet: a style
    // sheet's colour would also make the placeholder that colour at half
    // strength, too faint to read (the field's own placeholder grey keeps 5:1).
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, QColor(0x1c, 0x1c, 0x1e));
    field->setPalette(colours);
    searchTextField_ = field;

    auto* table = new TableView(root);
    table->setObjectName(QStringLiteral("resultsTableView"));
    // Touching the list must not take the focus from the field, or the
    // keyboard would go while the customer scrolls.
    table->setFocusPolicy(Qt::NoFocus);
    table->viewport()->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);
    // The list fills itself with the screen's grey, so that a keystroke
    // repaints it once instead of every layer beneath it too.
    table->viewport()->setAutoFillBackground(true);
    table->viewport()->setBackgroundRole(QPalette::Window);
    table->viewport()->setPalette(root->palette());
    resultsTableView_ = table;

    const QHash<QString, QWidget*> views{{QStringLiteral("searchTextField"), field},
                                         {QStringLiteral("resultsTableView"), table}};
    ConstraintLayout* layout = ConstraintLayout::of(root);
    // The field's side margin of 40 equals the row painter's, so the field and the names below it
    // start at the same edge. The list begins 20 + 54 + 12 = 86 below the top and takes the height
    // that is left.
    layout->addConstraints(QStringLiteral("H:|-40-[searchTextField]-40-|"), views);
    layout->addConstraints(QStringLiteral("H:|-0-[resultsTableView]-0-|"), views);
    layout->addConstraints(QStringLiteral("V:|-20-[searchTextField(54)]-12-[resultsTableView]-0-|"), views);
    setView(root);
}

void KivoSearchViewController::configureView()
{
    const char* key = placeholderKey(searchType_);
    searchTextField_->setPlaceholderText(key != nullptr ? Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key))
                                                        : QString());
    // The field is named by what it asks for, for screen readers too.
    searchTextField_->setAccessibleName(searchTextField_->placeholderText());
}

// The order matters: the brand setting decides which kind of brand query reads, the cell type must
// be known before rows are asked for, and results_ must be filled before reloadData counts it.
void KivoSearchViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();

    if (searchType_ == SearchMode::Brand) {
        // Read afresh: the setting may differ from what the kiosk started
        // with. Secret values never reach the log.
        const QVariantMap config = Configuration::load();
        qCInfo(lcUi, "dictionary = %s", Configuration::logText(config).constData());
        consolidated_ = config.value(Configuration::kConsolidatedBrandSearchOn).toBool();
    }

    resultsTableView_->registerCell(kResultCell,
                                    [this] { return new KivoSearchResultTableViewCell(rowPainter_); });
    resultsTableView_->setRowHeight(rowPainter_.rowHeight());
    resultsTableView_->setDataSource(this);
    resultsTableView_->setDelegate(this);
    results_ = query(searchTextField_->text());
    resultsTableView_->reloadData();

    searchTextField_->setFont(Fonts::helveticaNeue(19));
    connect(searchTextField_, &TextField::textDidChange, this, [this] { searchTextUpdated(); });
    connect(searchTextField_, &TextField::keyboardFrameChanged, this,
            [this](const QRect&, const QRect& end) { keyboardDidChangeFrame(end); });
}

// Before the list exists only the painter changes, and viewDidLoad takes the height from it. At
// 1.5 a row is at least 14 + 39 + 3 + 30 + 11 = 97 high instead of 64, more if a font needs it.
void KivoSearchViewController::setTextScale(qreal scale)
{
    rowPainter_.setTextScale(scale);
    if (resultsTableView_) {
        resultsTableView_->setRowHeight(rowPainter_.rowHeight());
        resultsTableView_->reloadData();
        // Rows kept with the same texts are drawn again at the new scale.
        resultsTableView_->viewport()->update();
    }
}

void KivoSearchViewController::viewWillAppear(Animated animated)
{
    KivoBaseViewController::viewWillAppear(animated);
    searchTextField_->becomeFirstResponder();
    setScreenName(QStringLiteral("Direct Search"));
}

// Starts a new search and returns its first rows; results_ stays untouched, so the caller decides
// when the old rows go.
QList<std::shared_ptr<KivoObject>> KivoSearchViewController::query(const QString& text)
{
    QList<std::shared_ptr<KivoObject>> rows;
    searchedText_ = text;
    nextPage_ = SearchPosition();
    const bool knownMode =
        searchType_ == SearchMode::Fragrance || searchType_ == SearchMode::Brand || searchType_ == SearchMode::Scent;
    // An unknown mode counts as complete at once, so the loop is skipped and the list stays empty.
    resultsComplete_ = !knownMode;
    // A page may hold no shown row (fragrances without a name are left out).
    while (rows.isEmpty() && !resultsComplete_) {
        readPage(rows);
    }
    return rows;
}

// Continues the search from nextPage_ and moves it on, so successive calls must belong to one
// text; query resets the position for a new one.
void KivoSearchViewController::readPage(QList<std::shared_ptr<KivoObject>>& rows)
{
    const QString language = LanguageUtil::userLanguage();
    // Generic, so that one body serves each manager's page type; a page needs only rows, next and
    // atEnd.
    const auto take = [&](auto page) {
        for (auto& row : page.rows) {
            rows.append(std::move(row));
        }
        nextPage_ = page.next;
        resultsComplete_ = page.atEnd;
    };
    switch (searchType_) {
    case SearchMode::Fragrance:
        take(services().catalogue().fragrances.findFragrancesForSearchTermFrom(searchedText_, language, nextPage_, kSearchPageRows));
        break;
    case SearchMode::Brand:
        take(services().catalogue().brands.findBrandsForSearchTermFrom(
            searchedText_, language,
            consolidated_ ? BrandManager::BrandKind::Consolidated : BrandManager::BrandKind::Single, nextPage_,
            kSearchPageRows));
        break;
    case SearchMode::Scent:
        take(services().catalogue().consolidatedNotes.findNotesConsolidatedForSearchTermFrom(searchedText_, language, nextPage_,
                                                                              kSearchPageRows));
        break;
    default:
        // Ends the search, or the callers' loops would never stop.
        resultsComplete_ = true;
        break;
    }
}

void KivoSearchViewController::readMoreResults()
{
    // The flag is cleared first, even when nothing is read, so that a later row can ask again. A
    // call posted under an earlier text reads the next page of the current one, since query has
    // replaced the position.
    morePending_ = false;
    if (resultsComplete_ || !resultsTableView_) {
        return;
    }
    const qsizetype before = results_.size();
    // A page may hold no shown row (fragrances without a name are left
    // out), so reading goes on until one does or the search ends.
    while (!resultsComplete_ && results_.size() == before) {
        readPage(results_);
    }
    resultsTableView_->itemsAppended();
}

// Called while the table is being handed a row, so the read is posted rather than done: growing
// results_ now would change the row count in the middle of the table's work. morePending_ turns
// the requests of many rows into one read.
void KivoSearchViewController::scheduleMoreResults(int row)
{
    if (resultsComplete_ || morePending_ || row < results_.size() - kReadAheadRows) {
        return;
    }
    morePending_ = true;
    QTimer::singleShot(0, this, [this] { readMoreResults(); });
}

void KivoSearchViewController::searchTextUpdated()
{
    const QString text = searchTextField_->text();
    // query finishes before results_ is replaced, and the old rows move to replaced instead of
    // being freed here.
    QList<std::shared_ptr<KivoObject>> replaced = std::exchange(results_, query(text));
    if (text == QLatin1String("forceupdate")) {
        // Only asks whether a reinstall is pending; the answer changes
        // nothing here, and no reinstall is started.
        (void)DeviceManager::forceDBUpdate();
    }
    resultsTableView_->reloadData();
    resetTimeout();
    // The rows of the previous text are let go once this keystroke's list
    // is on screen, not before it.
    if (!replaced.isEmpty()) {
        // The lambda does nothing but own the rows; they are released with it. A chosen record
        // lives on through its selected member.
        QTimer::singleShot(0, this, [rows = std::move(replaced)] { Q_UNUSED(rows); });
    }
}

void KivoSearchViewController::keyboardDidChangeFrame(const QRect& keyboardFrame)
{
    if (!resultsTableView_) {
        return;
    }
    TableView* table = resultsTableView_;
    QWidget* host = Keyboard::hostFor(table);
    // The keyboard's frame on the canvas, cut to the canvas, in the list's
    // coordinates, cut to the list.
    const QRect onCanvas = keyboardFrame & host->rect();
    // Stays empty, giving an inset of 0, when the keyboard is off the canvas. A keyboard covering
    // the lowest 300 of the list gives an inset of 300.
    QRect overlap;
    if (!onCanvas.isEmpty() && host->isAncestorOf(table)) {
        overlap = QRect(table->mapFrom(host, onCanvas.topLeft()), onCanvas.size()) & table->rect();
    }
    // Taken before the inset changes, so that the list returns to where it was scrolled.
    const QPointF before = table->contentOffset();
    table->setContentInset(QMarginsF(0, 0, 0, overlap.height()));
    table->setContentOffset(before, Animated::No);
    table->setContentOffset(before, Animated::Yes);
}

int KivoSearchViewController::numberOfRowsInSection(TableView&, int)
{
    return int(results_.size());
}

qreal KivoSearchViewController::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return rowPainter_.rowHeight();
}

TableViewCell* KivoSearchViewController::cellForRowAtIndexPath(TableView& view, const IndexPath& path)
{
    auto* cell = view.dequeueReusableCellOfType<KivoSearchResultTableViewCell>(kResultCell, path);
    if (cell == nullptr || path.row() < 0 || path.row() >= results_.size()) {
        return cell;
    }
    // Only posts the read, so results_ does not change while record, a raw pointer to one of its
    // rows, is in use.
    scheduleMoreResults(path.row());
    const KivoObject* record = results_.at(path.row()).get();
    KivoSearchResultRowPainter::Row row;
    // The record's own type picks the texts, not the search mode. A fragrance both limited and
    // discontinued gets "LD"; the other kinds leave brand and marks empty.
    if (const auto* fragrance = dynamic_cast<const Fragrance*>(record)) {
        row.name = fragrance->name;
        row.brand = fragrance->brandName;
        if (fragrance->limited != 0) {
            row.marks += QLatin1Char('L');
        }
        if (fragrance->discontinued != 0) {
            row.marks += QLatin1Char('D');
        }
    } else if (const auto* group = dynamic_cast<const BrandConsolidated*>(record)) {
        row.name = group->name;
    } else if (const auto* brand = dynamic_cast<const Brand*>(record)) {
        row.name = brand->brandName;
    } else if (const auto* note = dynamic_cast<const NoteConsolidated*>(record)) {
        row.name = note->name;
    }
    cell->setRow(std::move(row));
    return cell;
}

bool KivoSearchViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (path.row() < 0 || path.row() >= results_.size()) {
        return true;
    }
    const std::shared_ptr<KivoObject>& row = results_.at(path.row());
    // Stores the record in the member didSelectRowAtIndexPath will read. A record of another type
    // casts to null, and the choice then opens nothing.
    switch (searchType_) {
    case SearchMode::Fragrance:
        selectedFragrance_ = std::dynamic_pointer_cast<Fragrance>(row);
        break;
    case SearchMode::Brand:
        if (consolidated_) {
            selectedConsolidatedBrand_ = std::dynamic_pointer_cast<BrandConsolidated>(row);
        } else {
            selectedBrand_ = std::dynamic_pointer_cast<Brand>(row);
        }
        break;
    case SearchMode::Scent:
        selectedNote_ = std::dynamic_pointer_cast<NoteConsolidated>(row);
        break;
    default:
        break;
    }
    return true;
}

void KivoSearchViewController::didSelectRowAtIndexPath(TableView& view, const IndexPath& path)
{
    const QString language = LanguageUtil::userLanguage();
    switch (searchType_) {
    case SearchMode::Fragrance:
        if (selectedFragrance_) {
            services().log().addItem(selectedFragrance_->fragranceId, kActionFragrance);
            // A fragrance not in stock is still logged, but leads to the not-stocked page.
            open(selectedFragrance_->stocked ? Routes::fragranceDetails : Routes::notStocked, selectedFragrance_, this);
        }
        break;
    case SearchMode::Brand:
        if (consolidated_ && selectedConsolidatedBrand_) {
            services().tracker().sendEvent(
                QStringLiteral("brand_search"), QStringLiteral("brand_search"), QStringLiteral("brand_search"),
                {{QStringLiteral("brand_name"), selectedConsolidatedBrand_->name}});
            // A group is opened as the fragrances of its member brands, one brand after another:
            // members with 3 and 5 give one list of 8.
            QList<FragrancePtr> fragrances;
            for (const BrandPtr& member :
                 services().catalogue().brands.findBrandsForConsolidatedBrand(*selectedConsolidatedBrand_)) {
                fragrances.append(services().catalogue().fragrances.findFragrancesForBrand(*member, language));
            }
            services().log().addItem(selectedConsolidatedBrand_->consolidatedBrandId, kActionBrand);
            open(Routes::results, {fragrances}, this);
        } else if (!consolidated_ && selectedBrand_) {
            services().log().addItem(selectedBrand_->brandId, kActionBrand);
            open(Routes::results, {services().catalogue().fragrances.findFragrancesForBrand(*selectedBrand_, language)},
                 this);
        }
        break;
    case SearchMode::Scent:
        if (selectedNote_) {
            services().tracker().sendEvent(
                QStringLiteral("ingredient_search"), QStringLiteral("ingredient_search"),
                QStringLiteral("ingredient_search"), {{QStringLiteral("ingredient_name"), selectedNote_->name}});
            services().log().addItem(selectedNote_->noteConsolidatedId, kActionNote);
            ResultsList results{FragranceList::ofNote(services().catalogue().consolidatedNotes, *selectedNote_, language)};
            results.note = selectedNote_;
            open(Routes::results, results, this);
        }
        break;
    default:
        break;
    }
    // Runs in every mode, even when nothing was opened, so that the row does not stay selected.
    view.deselectRow(path, Animated::Yes);
}

}  // namespace kivo
