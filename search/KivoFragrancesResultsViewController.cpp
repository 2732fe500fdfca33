/*
 * Serves a fragrance list to a collection view as a grid, with an optional header section in
 * front. The setters store what the opener hands over, viewDidLoad() registers the cells and loads
 * the grid, and the data-source methods then answer from the stored fields. hasHeader() decides
 * the section numbering they share, so tiles sit in section 1 under a header and in section 0
 * without one. A tap stores the fragrance, and prepareForSegue() passes it to the page that opens.
 */
#include "search/KivoFragrancesResultsViewController.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/StoryboardSegue.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/KivoStyleTitleCollectionViewCell.h"
#include "search/KivoIngredientSearchHeaderCollectionViewCell.h"

#include <QPalette>

#include <algorithm>

namespace kivo {

const QString KivoFragrancesResultsViewController::kIdentifier = QStringLiteral("results_view");

namespace {

constexpr qreal kHeaderHeight = 184;

}  // namespace

KivoFragrancesResultsViewController::KivoFragrancesResultsViewController(KioskServices& services, QObject* parent)
    : KivoGridViewController(services, QStringLiteral("fragrancesCollectionView"), groundColor(), parent)
{
}

KivoFragrancesResultsViewController::~KivoFragrancesResultsViewController() = default;

void KivoFragrancesResultsViewController::setFragrances(const QList<FragrancePtr>& fragrances)
{
    setFragranceList(fragrances);
}

// While there is no grid yet, the list is only stored, and viewDidLoad() loads it.
void KivoFragrancesResultsViewController::setFragranceList(const FragranceList& fragrances)
{
    fragrances_ = fragrances;
    if (grid() != nullptr) {
        grid()->reloadData();
    }
}

void KivoFragrancesResultsViewController::setResultsTitle(const QString& title)
{
    setTitle(title);
}

// Stored without a reload, like the header title and the note below. Since a picture can add a
// section, give it before viewDidLoad() or follow it with setFragranceList(), which reloads the
// grid.
void KivoFragrancesResultsViewController::setHeaderImage(const QString& imageName)
{
    headerImage_ = imageName;
}

void KivoFragrancesResultsViewController::setHeaderTitle(const QString& title)
{
    headerTitle_ = title;
}

void KivoFragrancesResultsViewController::setNote(NoteConsolidatedPtr note)
{
    note_ = std::move(note);
}

// A header title alone makes no header.
bool KivoFragrancesResultsViewController::hasHeader() const
{
    return !headerImage_.isEmpty() || note_ != nullptr;
}

// A view of 1024 by 768 gives tiles of 256 by 350; at 1024 by 600 the height would come to 273.4,
// so 349 is used.
QSizeF KivoFragrancesResultsViewController::tileSize(const QSizeF& viewSize)
{
    return {viewSize.width() / 4.0, std::max(349.0, viewSize.height() * (350.0 / 768.0))};
}

void KivoFragrancesResultsViewController::viewDidLoad()
{
    KivoGridViewController::viewDidLoad();
    CollectionView* grid = this->grid();
    grid->registerClass<KivoStyleTitleCollectionViewCell>(KivoStyleTitleCollectionViewCell::kReuseIdentifier);
    grid->registerClass<KivoIngredientSearchHeaderCollectionViewCell>(
        KivoIngredientSearchHeaderCollectionViewCell::kReuseIdentifier);
    grid->registerClass<KivoNewFragranceCollectionViewCell>(KivoNewFragranceCollectionViewCell::kReuseIdentifier);
    // Four quarter-width tiles fill a row exactly, so an inset or a gap between them would leave
    // no room for the fourth.
    grid->setSectionInset({});
    grid->setMinimumInteritemSpacing(0);
    grid->setMinimumLineSpacing(0);
    feedGrid();
    grid->reloadData();
}

int KivoFragrancesResultsViewController::numberOfSectionsInCollectionView(CollectionView&)
{
    return hasHeader() ? 2 : 1;
}

int KivoFragrancesResultsViewController::numberOfItemsInSection(CollectionView&, int section)
{
    if (hasHeader() && section == 0) {
        return 1;
    }
    return static_cast<int>(fragrances_.size());
}

CollectionViewCell* KivoFragrancesResultsViewController::cellForItemAtIndexPath(CollectionView& view,
                                                                                 const IndexPath& path)
{
    if (hasHeader() && path.section() == 0) {
        // The picture header wins when both a picture and a note are given.
        if (!headerImage_.isEmpty()) {
            auto* header = view.dequeueReusableCellOfType<KivoStyleTitleCollectionViewCell>(
                KivoStyleTitleCollectionViewCell::kReuseIdentifier, path);
            if (header != nullptr) {
                header->setTitleImage(headerImage_);
                header->styleTitle()->setText(headerTitle_);
                return header;
            }
        } else {
            auto* header = view.dequeueReusableCellOfType<KivoIngredientSearchHeaderCollectionViewCell>(
                KivoIngredientSearchHeaderCollectionViewCell::kReuseIdentifier, path);
            if (header != nullptr) {
                header->ingredientTitle()->setText(note_ ? note_->name.toUpper() : QString());
                return header;
            }
        }
        return view.dequeueReusableCell(KivoStyleTitleCollectionViewCell::kReuseIdentifier, path);
    }
    auto* tile = view.dequeueReusableCellOfType<KivoNewFragranceCollectionViewCell>(
        KivoNewFragranceCollectionViewCell::kReuseIdentifier, path);
    const FragrancePtr fragrance = fragrances_.at(path.item());
    BrandPtr brand;
    if (fragrance) {
        // Looked up each time a tile is filled, in the user's language at that moment. A null
        // fragrance leaves the brand null, and the tile is given both.
        brand = services().catalogue().brands.findBrand(fragrance->brandId, LanguageUtil::userLanguage());
    }
    // Without a typed tile there is nothing to fill, so the plain cell is returned as it comes.
    if (tile == nullptr) {
        return view.dequeueReusableCell(KivoNewFragranceCollectionViewCell::kReuseIdentifier, path);
    }
    tile->setLargeImageProvider(largeImageProvider());
    tile->setFragrance(fragrance);
    tile->setBrand(brand);
    return tile;
}

QSizeF KivoFragrancesResultsViewController::sizeForItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    const QSizeF viewSize = view()->size();
    if (hasHeader() && path.section() == 0) {
        return {viewSize.width(), kHeaderHeight};
    }
    return tileSize(viewSize);
}

// Refuses the header and an index outside the list; didSelectItemAtIndexPath() checks the section
// again but not the index.
bool KivoFragrancesResultsViewController::shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    return path.section() == tileSection() && path.item() >= 0 && path.item() < fragrances_.size();
}

void KivoFragrancesResultsViewController::didSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    if (path.section() != tileSection()) {
        return;
    }
    const FragrancePtr fragrance = fragrances_.at(path.item());
    if (!fragrance) {
        return;
    }
    // Stored before the segue, because prepareForSegue() reads it from there.
    selectedFragrance_ = fragrance;
    performSegue(fragrance->stocked ? QStringLiteral("fragance_details_segue") : QStringLiteral("not_stocked_segue"),
                 this);
}

void KivoFragrancesResultsViewController::prepareForSegue(StoryboardSegue& segue, QObject* sender)
{
    KivoGridViewController::prepareForSegue(segue, sender);
    // Goes by the destination's type and not by the segue's name, so one branch serves both the
    // details and the not-stocked page.
    if (auto* destination = segue.destination<FragranceReceiver>()) {
        destination->setFragrance(selectedFragrance_);
    }
}

}  // namespace kivo
