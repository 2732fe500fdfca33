/*
 * Shows the styles as a grid of picture tiles and opens the fragrances screen for the one tapped.
 * viewDidLoad fills styles_, and the grid callbacks index that list by the path's item. A tile and
 * an explore item open the same route with a style and a list, but the explore item passes a null
 * style. selectedStyle_ keeps the last style tapped until an explore item clears it.
 */
#include "styles/KivoStyleViewController.h"

#include "platform/core/Configuration.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/ui/ImageView.h"
#include "screenbase/KioskServices.h"
#include "screenbase/Handoff.h"
#include "store/ExploreManager.h"
#include "store/FragranceManager.h"
#include "styles/KivoStyleCollectionViewCell.h"
#include "sync/LogManager.h"

namespace kivo {

const QString KivoStyleViewController::kIdentifier = QStringLiteral("style_view");

namespace {
constexpr int kActionStyle = 4;
}  // namespace

KivoStyleViewController::KivoStyleViewController(KioskServices& services, QObject* parent)
    : KivoGridViewController(services, QStringLiteral("collectionView"), Qt::black, parent)
{
}

KivoStyleViewController::~KivoStyleViewController() = default;

void KivoStyleViewController::viewDidLoad()
{
    KivoGridViewController::viewDidLoad();
    // The list is filled before feedGrid starts the grid, because the item count comes from it.
    styles_ = services().catalogue().styles.findAllStyles();
    grid()->registerClass<KivoStyleCollectionViewCell>(KivoStyleCollectionViewCell::kReuseIdentifier);
    feedGrid();
}

void KivoStyleViewController::viewWillAppear(Animated animated)
{
    KivoGridViewController::viewWillAppear(animated);
    setScreenName(QStringLiteral("Style"));
    // The cells are filled again from styles_, which is not read anew, so the names stay in the
    // language they were loaded in.
    grid()->reloadData();
}

int KivoStyleViewController::numberOfItemsInSection(CollectionView&, int section)
{
    return section == 0 ? int(styles_.size()) : 0;
}

CollectionViewCell* KivoStyleViewController::cellForItemAtIndexPath(CollectionView& view, const IndexPath& path)
{
    auto* cell = view.dequeueReusableCellOfType<KivoStyleCollectionViewCell>(
        KivoStyleCollectionViewCell::kReuseIdentifier, path);
    // A path outside the list gets the tile back as dequeued, before styles_ is indexed.
    if (cell == nullptr || path.item() < 0 || path.item() >= styles_.size()) {
        return cell;
    }
    const FragranceStyle& style = *styles_.at(path.item());
    if (auto* image = qobject_cast<ImageView*>(cell->viewWithTag(KivoStyleCollectionViewCell::kImageTag))) {
        image->setImageName(StyleManager::imageForStyle(style));
    }
    if (auto* name = qobject_cast<QLabel*>(cell->viewWithTag(KivoStyleCollectionViewCell::kNameTag))) {
        name->setText(style.name.toUpper());
    }
    return cell;
}

QSizeF KivoStyleViewController::sizeForItemAtIndexPath(CollectionView& view, const IndexPath&)
{
    // Four across and two down: the rows take the grid's own height, so two
    // of them fill the area below the bar exactly.
    const QSize area = view.viewport()->size();
    // On a grid of 1000 by 600 points a tile is 250 by 300.
    return QSizeF(0.25 * area.width(), 0.5 * area.height());
}

void KivoStyleViewController::didSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    if (path.item() < 0 || path.item() >= styles_.size()) {
        return;
    }
    const FragranceStylePtr style = styles_.at(path.item());
    qCInfo(lcUi, "Selected %s", qUtf8Printable(style->name));
    selectedStyle_ = style;
    // The style's list is read page by page as its tiles come into view.
    open(Routes::styleFragrances,
         {style, FragranceList::ofStyle(services().catalogue().fragrances, *style, LanguageUtil::userLanguage())},
         this);
    // Logged for a tile tap; exploreItemTapped opens the same route without adding an entry
    // itself.
    services().log().addItem(style->styleId, kActionStyle);
}

void KivoStyleViewController::exploreItemTapped(QWidget* view)
{
    const int index = tagOf(view);
    // An absent setting converts to an empty list, so any tag is then out of range and the tap
    // does nothing.
    const QVariantList items = services().configurationValue(Configuration::kExploreItems).toList();
    if (index < 0 || index >= items.size()) {
        return;
    }
    const QString query = items.at(index).toMap().value(QStringLiteral("query")).toString();
    // A tile tap leaves currentStyle_ alone, so it holds the index of the last explore item, or -1
    // before the first.
    currentStyle_ = index;
    // An explore item is no style: the style chosen before is not handed on.
    selectedStyle_ = nullptr;
    open(Routes::styleFragrances,
         {nullptr, services().catalogue().explore.findFragrancesUsingQuery(query, LanguageUtil::userLanguage())}, view);
}

}  // namespace kivo
