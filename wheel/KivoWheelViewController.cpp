#include "wheel/KivoWheelViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "screenbase/KioskServices.h"
#include "screenbase/Handoff.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/TextFormat.h"
#include "sync/LogManager.h"
#include "util/Shuffle.h"
#include "palette/FamilyPalette.h"
#include "wheel/KivoFamilyDetailsCollectionViewCell.h"
#include "wheel/ReflectionView.h"
#include "wheel/WheelScreenConfiguration.h"
#include "wheel/WheelScrollViewManager.h"

#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kivo {

namespace {

constexpr int kFamilyActionType = 3;
const QString kPointerImage = QStringLiteral("wheel_pointer");
// How far the wheel's centre lies beyond the screen's left edge.
constexpr double kWheelCentreLeft = 150;
// The outer edge of the wheel picture's coloured ring, as a share of the
// picture's width.
constexpr double kPointerRadius = 0.3855;
constexpr int kStripGap = 10;

// The screen's root: calls back when laid out anew.
class WheelRootView : public QWidget {
public:
    explicit WheelRootView(std::function<void()> arrange) : arrange_(std::move(arrange)) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange_();
    }

private:
    std::function<void()> arrange_;
};

}  // namespace

KivoWheelViewController::KivoWheelViewController(KioskServices& services, QObject* parent)
    : KivoBaseViewController(services, parent)
{
}

KivoWheelViewController::~KivoWheelViewController()
{
    if (fragranceWheelImageView_) {
        fragranceWheelImageView_->setDelegate(nullptr);
    }
    releaseList(fragrancesCollectionView_);
}

void KivoWheelViewController::loadView()
{
    auto* root = new WheelRootView([this] { arrange(); });
    root->setObjectName(QStringLiteral("view"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);

    fragranceWheelImageView_ = new WheelScrollViewManager(root);
    pointerView_ = new ImageView(kPointerImage, root);
    pointerView_->setObjectName(QStringLiteral("wheelPointerView"));
    pointerView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    reflectionView_ = new ReflectionView(root);
    reflectionView_->setObjectName(QStringLiteral("stripReflectionContainer"));
    fragrancesCollectionView_ = new CollectionView(reflectionView_);
    fragrancesCollectionView_->setObjectName(QStringLiteral("fragrancesCollectionView"));
    fragrancesCollectionView_->setScrollDirection(ItemView::ScrollDirection::Horizontal);
    setView(root);
}

void KivoWheelViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();

    fragranceWheelImageView_->configuration() = wheelScreenConfiguration(screenSize().width(), screenSize().height());
    fragranceWheelImageView_->setDelegate(this);
    fragranceWheelImageView_->loadView();

    fragrancesCollectionView_->registerClass<KivoNewFragranceCollectionViewCell>(
        KivoNewFragranceCollectionViewCell::kReuseIdentifier);
    fragrancesCollectionView_->registerClass<KivoFamilyDetailsCollectionViewCell>(
        KivoFamilyDetailsCollectionViewCell::kReuseIdentifier);
    fragrancesCollectionView_->setDataSource(this);
    fragrancesCollectionView_->setDelegate(this);

    currentFamily_.reset();
    currentFamilyId_ = -1;
    currentSegment_ = -1;
    arrange();
}

void KivoWheelViewController::viewWillAppear(Animated animated)
{
    KivoBaseViewController::viewWillAppear(animated);
    if (!viewHasLoaded_) {
        itemSelected(0);
        viewHasLoaded_ = true;
    }
    setScreenName(QStringLiteral("Wheel"));
}

QSizeF KivoWheelViewController::cellSize()
{
    const QSize size = view()->size();
    return {size.width() / 4.0, size.height() * kCellHeightRatio};
}

void KivoWheelViewController::arrange()
{
    QWidget* root = view();
    if (!fragranceWheelImageView_ || !reflectionView_) {
        return;
    }
    // The wheel beside the strip: its centre kWheelCentreLeft points beyond
    // the screen's left edge, half-way down, so the ring fanning out to its
    // right shows its items apart from one another and the finger turns the
    // visible arc; the reading pointer at the east edge of the coloured ring.
    // The strip takes the rest of the width, its cells as wide as a quarter
    // of the screen (it scrolls to the last), centred in height with its
    // mirror below it.
    const QSizeF wheel = fragranceWheelImageView_->wheelSize();
    const QPointF centre(-kWheelCentreLeft, root->height() / 2.0);
    // The strip starts past the ring's reach, the enlarged item's included
    // (the reading item wanders round the ring as the wheel turns).
    const WheelConfiguration& ring = fragranceWheelImageView_->configuration();
    const double itemWidth = static_cast<double>(ring.itemSize) * (ring.isItemImageLandscape ? 1.5 : 1.0);
    const double reach = std::max(wheel.width() / 2.0, wheel.width() / 2.0 - static_cast<double>(ring.radiusOffset) +
                                                           itemWidth * WheelRotationEngine::kZoomScale / 2.0);
    const int stripLeft =
        std::clamp(static_cast<int>(std::lround(centre.x() + reach)) + kStripGap, 0, root->width() / 2);
    const QSizeF cell = cellSize();
    const int stripHeight = static_cast<int>(std::lround(cell.height()));
    const int mirror = static_cast<int>(std::lround(reflectionView_->reflectionOffset() +
                                                    reflectionView_->reflectionHeight()));
    const int stripTop = std::max(0, (root->height() - mirror - stripHeight) / 2);
    reflectionView_->setGeometry(stripLeft, stripTop, root->width() - stripLeft, stripHeight);
    fragrancesCollectionView_->setGeometry(0, 0, root->width() - stripLeft, stripHeight);

    fragranceWheelImageView_->setGeometry(0, 0, stripLeft, root->height());
    const QPointF origin(std::round(centre.x() - wheel.width() / 2.0), std::round(centre.y() - wheel.height() / 2.0));
    fragranceWheelImageView_->setWheelOrigin(origin);
    const QSize pointer = Image::naturalSize(kPointerImage);
    pointerView_->setGeometry(static_cast<int>(std::lround(centre.x() + wheel.width() * kPointerRadius)),
                              static_cast<int>(std::lround(centre.y() - pointer.height() / 2.0)), pointer.width(),
                              pointer.height());
    pointerView_->raise();
    fragrancesCollectionView_->reloadData();
}

void KivoWheelViewController::itemSelected(qint64 segment)
{
    if (segment == currentSegment_) {
        return;
    }
    if (std::optional<QList<FragrancePtr>> shown = resultsForSegment(segment)) {
        fragrances_ = *shown;
    }
    currentSegment_ = segment;
    if (fragranceWheelImageView_) {
        // The wheel is spoken and read out by the family it rests on.
        fragranceWheelImageView_->setAccessibleName(familyTitle_);
    }
    reloadStrip();
}

void KivoWheelViewController::wheelActivated()
{
    openFamily();
}

void KivoWheelViewController::openFamily()
{
    if (!currentFamily_) {
        return;
    }
    const QString title =
        formatText(Bundle::runTimeLocalizedStringForKey(QStringLiteral("results.scent.title")), familyTitle_);
    open(Routes::results,
         {FragranceList::ofFamily(services().catalogue().fragrances, *currentFamily_, LanguageUtil::userLanguage()), title, headerImage_, familyTitle_,
          nullptr},
         this);
}

std::optional<QList<FragrancePtr>> KivoWheelViewController::resultsForSegment(qint64 segment)
{
    const qint64 wheelIndex = FamilyPalette::wheelIndexForSegment(segment);
    qint64 familyId = 0;
    if (const FamilyInfo* info = FamilyPalette::familyAtWheelIndex(wheelIndex)) {
        familyTitleColor_ = info->colour();
        familyDescription_ = Bundle::runTimeLocalizedStringForKey(info->bodyKey());
        familyTitle_ = Bundle::runTimeLocalizedStringForKey(info->titleKey());
        headerImage_ = info->headerImageName();
        familyId = info->familyId;
    }
    if (familyId == currentFamilyId_) {
        return std::nullopt;
    }
    currentFamilyId_ = familyId;
    const QString language = LanguageUtil::userLanguage();
    FamilyPtr family = services().catalogue().families.findFamily(familyId, language);
    if (!family) {
        // Nothing of another family stays behind the family cell, and the
        // list cannot be opened for a family that is not there.
        currentFamily_.reset();
        return QList<FragrancePtr>{};
    }
    currentFamily_ = family;
    // The family's list is shuffled by place and only the places shown are
    // read: the same shuffle of the whole list picks the same fragrances,
    // without reading tens of thousands of them for three tiles.
    const FragranceList list = FragranceList::ofFamily(services().catalogue().fragrances, *family, language);
    QList<int> places(list.size());
    std::iota(places.begin(), places.end(), 0);
    shuffle(places);
    services().log().addItem(family->familyId, kFamilyActionType);
    if (places.size() >= 4) {
        places = places.mid(0, 3);
    }
    QList<FragrancePtr> shown;
    for (const int place : places) {
        shown.append(list.at(place));
    }
    return shown;
}

void KivoWheelViewController::reloadStrip()
{
    if (!fragrancesCollectionView_) {
        return;
    }
    fragrancesCollectionView_->reloadData();
    // The mirror shows the strip as it is drawn once laid out.
    QPointer<ReflectionView> reflection = reflectionView_;
    QTimer::singleShot(0, reflectionView_, [reflection] {
        if (reflection) {
            reflection->updateReflection();
        }
    });
}

int KivoWheelViewController::numberOfItemsInSection(CollectionView&, int)
{
    return static_cast<int>(fragrances_.size()) + 1;
}

CollectionViewCell* KivoWheelViewController::cellForItemAtIndexPath(CollectionView& view, const IndexPath& path)
{
    if (path.item() == 0) {
        auto* cell = view.dequeueReusableCellOfType<KivoFamilyDetailsCollectionViewCell>(
            KivoFamilyDetailsCollectionViewCell::kReuseIdentifier, path);
        if (cell != nullptr) {
            cell->setTitle(familyTitle_, familyTitleColor_);
            cell->setDescription(familyDescription_);
            cell->setViewAllTitle(Bundle::runTimeLocalizedStringForKey(QStringLiteral("wheel.see_all")));
        }
        return cell;
    }
    auto* tile = view.dequeueReusableCellOfType<KivoNewFragranceCollectionViewCell>(
        KivoNewFragranceCollectionViewCell::kReuseIdentifier, path);
    const qsizetype index = path.item() - 1;
    if (tile != nullptr && index >= 0 && index < fragrances_.size()) {
        const FragrancePtr& fragrance = fragrances_.at(index);
        tile->setLargeImageProvider(largeImageProvider());
        tile->setFragrance(fragrance);
        tile->setBrand(fragrance
                           ? services().catalogue().brands.findBrand(fragrance->brandId, LanguageUtil::userLanguage())
                           : BrandPtr());
        tile->layoutSubviews();
    }
    return tile;
}

QSizeF KivoWheelViewController::sizeForItemAtIndexPath(CollectionView&, const IndexPath&)
{
    return cellSize();
}

void KivoWheelViewController::didSelectItemAtIndexPath(CollectionView& view, const IndexPath& path)
{
    view.deselectItem(path, Animated::No);
    if (path.item() == 0) {
        openFamily();
        return;
    }
    const qsizetype index = path.item() - 1;
    if (index < 0 || index >= fragrances_.size() || !fragrances_.at(index)) {
        return;
    }
    currentFragrance_ = fragrances_.at(index);
    open(Routes::fragranceDetails, currentFragrance_, this);
}

}  // namespace kivo
