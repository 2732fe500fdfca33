#include "styles/KivoStyleFragrancesViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/StoryboardSegue.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/KivoStyleTitleCollectionViewCell.h"

namespace kivo {

const QString KivoStyleFragrancesViewController::kIdentifier = QStringLiteral("style_fragrances_view");
const QString KivoStyleFragrancesViewController::kDetailsSegue = QStringLiteral("fragance_details_segue");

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
    fragrances_ = fragrances;
}

void KivoStyleFragrancesViewController::setResultsTitle(const QString& title)
{
    setTitle(title);
}

void KivoStyleFragrancesViewController::viewDidLoad()
{
    KivoGridViewController::viewDidLoad();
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
        return int(fragrances_.size());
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
    if (tile != nullptr && path.item() >= 0 && path.item() < fragrances_.size()) {
        const FragrancePtr& fragrance = fragrances_.at(path.item());
        tile->setLargeImageProvider(largeImageProvider());
        tile->setFragrance(fragrance);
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
    return QSizeF(0.25 * width, kTileHeight);
}

bool KivoStyleFragrancesViewController::shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    if (path.section() != 1 || path.item() < 0 || path.item() >= fragrances_.size()) {
        return false;
    }
    selectedFragrance_ = fragrances_.at(path.item());
    return true;
}

void KivoStyleFragrancesViewController::didSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    if (path.section() != 1 || path.item() < 0 || path.item() >= fragrances_.size()) {
        return;
    }
    selectedFragrance_ = fragrances_.at(path.item());
    performSegue(kDetailsSegue, this);
}

void KivoStyleFragrancesViewController::prepareForSegue(StoryboardSegue& segue, QObject* sender)
{
    KivoGridViewController::prepareForSegue(segue, sender);
    if (segue.identifier() != kDetailsSegue) {
        return;
    }
    if (auto* details = segue.destination<FragranceReceiver>()) {
        details->setFragrance(selectedFragrance_);
    }
}

}  // namespace kivo
