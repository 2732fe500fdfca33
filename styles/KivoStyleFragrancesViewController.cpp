/*
 * Shows a title tile above a grid of fragrances, for a style or for another result list. The
 * setters supply the style and the list, viewDidLoad registers the two tile classes and starts the
 * grid, and the grid then asks for counts, sizes and cells. Section 0 is the title and section 1
 * the fragrances, with fragranceAt mapping a grid path to its record. A tap stores the record in
 * selectedFragrance_ and opens its details.
 */
#include "styles/KivoStyleFragrancesViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/KivoStyleTitleCollectionViewCell.h"

namespace kivo {

const QString KivoStyleFragrancesViewController::kIdentifier = QStringLiteral("style_fragrances_view");

KivoStyleFragrancesViewController::KivoStyleFragrancesViewController(KioskServices& services, QObject* parent)
    : KivoGridViewController(services, QStringLiteral("fragrancesCollectionView"), Qt::white, parent)
{
}

KivoStyleFragrancesViewController::~KivoStyleFragrancesViewController() = default;

void KivoStyleFragrancesViewController::setStyle(FragranceStylePtr style)
{
    fragranceStyle_ = std::move(style);
}

void KivoStyleFragrancesViewController::setFragrances(const QList<FragrancePtr>& fragrances)
{
    // Wraps a plain list, so that both setters leave the same kind of source for the grid.
    fragrances_ = FragranceList(fragrances);
}

void KivoStyleFragrancesViewController::setFragranceList(const FragranceList& fragrances)
{
    fragrances_ = fragrances;
}

FragrancePtr KivoStyleFragrancesViewController::fragranceAt(const IndexPath& path) const
{
    // Item 0 exists in both sections, so the section decides: path (0, 0) gives null, path (1, 0)
    // the first fragrance.
    return path.section() == 1 ? fragrances_.at(path.item()) : nullptr;
}

void KivoStyleFragrancesViewController::setResultsTitle(const QString& title)
{
    setTitle(title);
}

void KivoStyleFragrancesViewController::viewDidLoad()
{
    KivoGridViewController::viewDidLoad();
    // Both classes are registered before feedGrid, since cellForItemAtIndexPath dequeues by these
    // identifiers.
    grid()->registerClass<KivoStyleTitleCollectionViewCell>(KivoStyleTitleCollectionViewCell::kReuseIdentifier);
    grid()->registerClass<KivoNewFragranceCollectionViewCell>(KivoNewFragranceCollectionViewCell::kReuseIdentifier);
    feedGrid();
}

void KivoStyleFragrancesViewController::viewWillAppear(Animated animated)
{
    KivoGridViewController::viewWillAppear(animated);
    setScreenName(QStringLiteral("Style"));
}

int KivoStyleFragrancesViewController::numberOfSectionsInCollectionView(CollectionView&)
{
    return 2;
}

int KivoStyleFragrancesViewController::numberOfItemsInSection(CollectionView&, int section)
{
    switch (section) {
    case 0:
        return 1;
    case 1:
        return fragrances_.size();
    default:
        return 0;
    }
}

CollectionViewCell* KivoStyleFragrancesViewController::cellForItemAtIndexPath(CollectionView& view,
                                                                              const IndexPath& path)
{
    if (path.section() == 0) {
        auto* header = view.dequeueReusableCellOfType<KivoStyleTitleCollectionViewCell>(
            KivoStyleTitleCollectionViewCell::kReuseIdentifier, path);
        // Without a style, as when an explore item opens the screen, picture and caption are both
        // given a null string, so a reused tile keeps neither from before.
        if (header != nullptr) {
            // The style's name is the key of its caption; a name the table
            // lacks shows as stored.
            header->setTitleImage(fragranceStyle_ ? StyleManager::headerImageForStyle(*fragranceStyle_) : QString());
            header->styleTitle()->setText(
                fragranceStyle_ ? Bundle::runTimeLocalizedStringForKey(fragranceStyle_->name).toUpper() : QString());
        }
        return header;
    }
    auto* tile = view.dequeueReusableCellOfType<KivoNewFragranceCollectionViewCell>(
        KivoNewFragranceCollectionViewCell::kReuseIdentifier, path);
    const FragrancePtr fragrance = fragranceAt(path);
    if (tile != nullptr && fragrance) {
        tile->setLargeImageProvider(largeImageProvider());
        tile->setFragrance(fragrance);
        // The brand is looked up from brandId each time a tile is filled, in the language current
        // at that moment.
        tile->setBrand(services().catalogue().brands.findBrand(fragrance->brandId, LanguageUtil::userLanguage()));
    }
    return tile;
}

QSizeF KivoStyleFragrancesViewController::sizeForItemAtIndexPath(CollectionView& view, const IndexPath& path)
{
    const qreal width = view.viewport()->width();
    if (path.section() == 0) {
        return QSizeF(width, kHeaderHeight);
    }
    // A quarter of the width puts four tiles in a row: a grid 1000 points wide gives 250 each.
    return QSizeF(0.25 * width, kTileHeight);
}

bool KivoStyleFragrancesViewController::shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    // Refusing a path without a fragrance keeps a tap on the title from becoming a selection.
    const FragrancePtr fragrance = fragranceAt(path);
    if (!fragrance) {
        return false;
    }
    selectedFragrance_ = fragrance;
    return true;
}

void KivoStyleFragrancesViewController::didSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    const FragrancePtr fragrance = fragranceAt(path);
    if (!fragrance) {
        return;
    }
    // Set again here, so the hand-off does not depend on shouldSelectItemAtIndexPath having run
    // first.
    selectedFragrance_ = fragrance;
    open(Routes::fragranceDetails, selectedFragrance_, this);
}

}  // namespace kivo
