/*
 * Gives the kiosk's screens their shared frame: the navigation bar's items, the inactivity
 * timeout, tappable tiles and the way home. Loading fills the bar and follows the text scale; each
 * appearance and disappearance refreshes the back title and starts the timeout again. The home
 * button and the expired timeout both end in popToHomeScreen(), which searches the navigation
 * stack for a home screen. Tiles and picture buttons carry an integer tag and report taps through
 * buttonTapped().
 */
#include "screenbase/KivoBaseViewController.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "screenbase/Handoff.h"
#include "screenbase/KioskServices.h"
#include "screenbase/Labels.h"
#include "sync/ImageManager.h"
#include "util/Fonts.h"

#include <QLabel>

#include <cmath>

namespace kivo {

namespace {

// The dynamic property that setTag() writes and tagOf() reads, so both must use the same name.
constexpr char kTagProperty[] = "tag";
// The action type logged when a recommendation's page has opened.
constexpr int kActionTypeRecommendation = 5;

QPushButton* makeBarButton(const QString& image, const char* name, const char* spokenKey)
{
    auto* button = new QPushButton;
    // A picture button says what it does to speech and screen readers.
    button->setAccessibleName(Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(spokenKey)));
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    Image::show(button, image);
    QSize size = button->iconSize();
    // An empty icon size would fix the button at no area and leave nothing to tap, so 44 by 44
    // stands in.
    if (size.isEmpty()) {
        size = QSize(44, 44);
    }
    button->setFixedSize(size);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    return button;
}

// A borderless, transparent button for a tile or a picture: taps reach it,
// the keyboard does not.
QPushButton* makeFlatButton(const char* name)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

QLabel* makeButtonCaption(QWidget* parent, const char* name, const QString& text, const QColor& colour)
{
    // HexArgb writes the colour as #AARRGGBB, so a translucent caption colour keeps its alpha in
    // the style sheet.
    QLabel* label = makeCaption(parent, QString::fromLatin1(name), Fonts::avenirMedium(15),
                                QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    label->setText(text);
    return label;
}

// The accessible name of a button from the words it shows, in reading order.
QString wordsAsName(QStringList words)
{
    // Missing words are dropped before joining, so a fragrance without a brand reads as "Name" and
    // not as "Name, ".
    words.removeAll(QString());
    return words.join(QStringLiteral(", "));
}

}  // namespace

KivoBaseViewController::KivoBaseViewController(KioskServices& services, QObject* parent)
    : ViewController(parent), services_(services)
{
}

KivoBaseViewController::~KivoBaseViewController() = default;

void KivoBaseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The home button goes in before configureView() because addShareButton() does nothing without
    // it; this way it already works when called from there.
    addHomeButton();
    configureView();
    addTitleImage();
    if (NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(Qt::white);
        navigation->navigationBar()->setBarTintColor(Qt::black);
    }
    connect(&services_.textScaling(), &TextScale::changed, this, [this](qreal scale) { applyTextScale(scale); });
    // The connection above reports later changes only, so a scale already in force is applied here
    // once. The normal scale needs no call.
    if (services_.textScale() != TextScale::kNormal) {
        applyTextScale(services_.textScale());
    }
}

void KivoBaseViewController::viewWillAppear(Animated animated)
{
    ViewController::viewWillAppear(animated);
    // A screen loaded before it was pushed gets the bar colours now.
    if (NavigationController* navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(Qt::white);
        navigation->navigationBar()->setBarTintColor(Qt::black);
    }
    addBackButton();
    resetTimeout();
}

void KivoBaseViewController::viewWillDisappear(Animated animated)
{
    ViewController::viewWillDisappear(animated);
    // The back item is shown on the screen pushed next: built again now, it
    // carries the language chosen while this screen showed (the intro's).
    addBackButton();
    // Arming replaces whatever the slot held, so whichever screen calls this last is the one that
    // goes home.
    resetTimeout();
}

void KivoBaseViewController::addBackButton()
{
    navigationItem()->setBackTitle(Bundle::runTimeLocalizedStringForKey(QStringLiteral("all.back")));
}

void KivoBaseViewController::addHomeButton()
{
    QPushButton* button = makeBarButton(QStringLiteral("button_home"), "homeButton", "access.home");
    connect(button, &QPushButton::clicked, this, &KivoBaseViewController::home);
    homeButtonItem_ = button;
    navigationItem()->setRightItem(button);
}

// Puts the share button beside the home button. It relies on the home button being alive and first
// among the right items, and leaves the bar alone otherwise. A second call finds the existing
// button and returns, so repeated calls add no duplicates.
void KivoBaseViewController::addShareButton()
{
    const QList<QWidget*> items = navigationItem()->rightItems();
    if (items.isEmpty() || homeButtonItem_.isNull() || items.first() != homeButtonItem_) {
        return;
    }
    if (!shareButtonItem_.isNull()) {
        return;
    }
    QPushButton* button = makeBarButton(QStringLiteral("button_sendto"), "shareButtonItem", "access.share");
    connect(button, &QPushButton::clicked, this, &KivoBaseViewController::share);
    shareButtonItem_ = button;
    // Sets the whole list again, home button first, which also keeps the check at the top of this
    // method true afterwards.
    navigationItem()->setRightItems({homeButtonItem_.data(), NavigationItem::fixedSpace(40), button});
}

void KivoBaseViewController::configureView() {}

void KivoBaseViewController::share() {}

void KivoBaseViewController::applyTextScale(qreal) {}

void KivoBaseViewController::home()
{
    redirectToHome();
}

void KivoBaseViewController::addTitleImage()
{
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("titleImageView"));
    QSize size = Image::naturalSize(QStringLiteral("logo"));
    // The logo keeps its proportions inside the bar, with a little air.
    constexpr int kMaxHeight = NavigationBar::kHeight - 20;
    // The limit is on height alone, and the width follows. If kMaxHeight were 50, a 400 by 100
    // logo would become 200 by 50; a logo already low enough keeps its natural size.
    if (size.height() > kMaxHeight) {
        size = size.scaled(size.width(), kMaxHeight, Qt::KeepAspectRatio);
    }
    Image::show(logo, QStringLiteral("logo"), size);
    // Without a usable picture size the title view still gets a valid size of one pixel.
    logo->setFixedSize(size.isEmpty() ? QSize(1, 1) : size);
    navigationItem()->setTitleView(logo);
}

// Builds a button around the tile found in the layout resource and fills that tile with the
// recommended fragrance and its brand. The button is returned even when the resource holds no
// tile; it then has its tag and tap handling but no content or accessible name.
QPushButton* KivoBaseViewController::configureFragranceCell(const LayoutResource& cellResource,
                                                            const Recommendation& recommendation, int tag)
{
    const QString language = LanguageUtil::userLanguage();
    KivoNewFragranceCollectionViewCell* cell = nullptr;
    for (QWidget* object : cellResource.instantiate()) {
        auto* tile = qobject_cast<KivoNewFragranceCollectionViewCell*>(object);
        if (tile == nullptr) {
            // Objects that are not tiles are not placed anywhere, so they are deleted here rather
            // than leaked.
            delete object;
            continue;
        }
        CatalogueServices& catalogue = services_.catalogue();
        // The lookup can come back null. The brand then stays null too, and the tile is handed
        // both as they are.
        FragrancePtr fragrance = catalogue.fragrances.findFragrance(recommendation.recommendationFragranceId, language);
        BrandPtr brand;
        if (fragrance) {
            brand = catalogue.brands.findBrand(fragrance->brandId, language);
        }
        tile->setLargeImageProvider(largeImageProvider());
        tile->setFragrance(fragrance);
        tile->setBrand(brand);
        // The last tile found is the one used.
        delete cell;
        cell = tile;
    }

    QPushButton* button = makeFlatButton("fragranceCellButton");
    setTag(button, tag);
    // The tile's words name the button for speech and screen readers.
    if (cell != nullptr && cell->fragrance()) {
        button->setAccessibleName(
            wordsAsName({cell->fragrance()->name, cell->brand() ? cell->brand()->brandName : QString()}));
    }
    // With this screen as the connection's context, Qt drops the handler when the screen is
    // destroyed, so a late tap cannot reach a deleted screen.
    connect(button, &QPushButton::clicked, this, [this, button] { buttonTapped(button); });
    if (cell != nullptr) {
        cell->setParent(button);
        // The tile covers the button, so it has to let mouse events through or the button would
        // not be clicked.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QHash<QString, QWidget*> views{{QStringLiteral("cell"), cell}};
        ConstraintLayout* layout = ConstraintLayout::of(button);
        layout->addConstraints(QStringLiteral("V:|-0-[cell]-0-|"), views);
        layout->centerX(cell);
        // The tile is a quarter of the screen wide, centred in the button at full height: on the
        // 1024-point canvas that is 256 points.
        layout->addConstraints(QString::asprintf("H:[cell(%.0f)]", 0.25 * screenSize().width()), views);
        cell->show();
    }
    return button;
}

void KivoBaseViewController::buttonTapped(QWidget*) {}

KivoNewFragranceCollectionViewCell::LargeImageProvider KivoBaseViewController::largeImageProvider() const
{
    // The function holds its own share of the picture store rather than a pointer to this screen,
    // so a tile may still call it after the screen has gone.
    return [images = services_.sharedImages()](const Fragrance& fragrance) {
        return QPixmap::fromImage(images->largeImageforFragrance(fragrance));
    };
}

// Resolves the recommendation's id to a full record in the current language, opens the details
// page with it, and logs the choice. Each failed step returns before the log is written.
void KivoBaseViewController::pushNewFragranceView(const Recommendation& recommendation)
{
    FragrancePtr fragrance = services_.catalogue().fragrances.findFragrance(recommendation.recommendationFragranceId,
                                                                           LanguageUtil::userLanguage());
    if (!fragrance) {
        // No record, no page: the customer stays where they are.
        qCWarning(lcUi, "no fragrance %lld for a recommendation", static_cast<long long>(
                                                                       recommendation.recommendationFragranceId));
        return;
    }
    NavigationController* navigation = navigationController();
    // A page can be returned without having reached this stack, which is why the stack is searched
    // for it below before anything is logged.
    ViewController* page = open(Routes::fragranceDetails, fragrance);
    if (page == nullptr || navigation == nullptr) {
        return;
    }
    // The choice is logged only once its page is open, so the log never
    // counts a recommendation that the customer did not get to see.
    if (navigation->viewControllers().contains(page)) {
        services_.log().addItem(fragrance->fragranceId, kActionTypeRecommendation);
    }
}

// Builds a button filled by a picture, with two captions over it. The picture label is created
// before the captions because Qt stacks later siblings on top; created after them, it would cover
// the text.
QPushButton* KivoBaseViewController::buildImageButton(const QString& image, const QString& buttonTitle,
                                                      const QString& buttonLabel, int tag,
                                                      const QColor& textColor)
{
    QPushButton* button = makeFlatButton("imageButton");
    setTag(button, tag);
    connect(button, &QPushButton::clicked, this, [this, button] { buttonTapped(button); });

    auto* imageView = new QLabel(button);
    imageView->setObjectName(QStringLiteral("buttonImageView"));
    imageView->setScaledContents(true);
    // Taps on the picture must fall through to the button beneath it.
    imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image::show(imageView, image);

    QLabel* label = makeButtonCaption(button, "label", buttonLabel.toUpper(), textColor);
    QLabel* titleLabel = makeButtonCaption(button, "titleLabel", buttonTitle, textColor);
    titleLabel->setWordWrap(true);
    // The captions name the picture button, title first as it reads.
    button->setAccessibleName(wordsAsName({buttonTitle, buttonLabel}));

    ConstraintLayout* layout = ConstraintLayout::of(button);
    // The names in these rules are the object names given to the children above, so a rename has
    // to be made in both places.
    layout->addConstraints(QStringLiteral("V:|-0-[buttonImageView]-0-|"));
    layout->addConstraints(QStringLiteral("H:|-0-[buttonImageView]-0-|"));
    layout->addConstraints(QStringLiteral("H:|-32-[label]-32-|"));
    layout->setHeight(label, inkFittingHeight(label, label->sizeHint().height()));
    layout->centerY(label, -40);
    layout->addConstraints(QStringLiteral("H:|-32-[titleLabel]-32-|"));
    // The title is placed by its bottom edge, 32 points above the label. It has no height rule of
    // its own here, so a title that wraps onto more lines grows upwards and does not push the
    // label down.
    layout->addConstraints(QStringLiteral("V:[titleLabel]-32-[label]"));
    return button;
}

// Starts the countdown for this screen with the configured number of seconds. When the setting is
// absent or unusable it returns without touching the slot, so a countdown armed earlier keeps
// running.
void KivoBaseViewController::resetTimeout()
{
    const QVariant value = services_.configurationValue(Configuration::kHomePageTimeout);
    if (!value.isValid()) {
        return;
    }
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!ok || !std::isfinite(seconds)) {
        // A value that is not a number of seconds arms nothing.
        qCWarning(lcUi, "home_page_timeout is not a number of seconds");
        return;
    }
    services_.timeout().arm(this, navigationController(), seconds,
                            [](ViewController* screen, NavigationController* navigation) {
                                // A screen deleted in the meantime arrives as null, and
                                // qobject_cast turns null into null, so that case takes the other
                                // branch. The function captures nothing and works only from its
                                // two arguments, so it cannot hold on to a dead screen.
                                if (auto* base = qobject_cast<KivoBaseViewController*>(screen)) {
                                    base->redirectToHome();
                                } else {
                                    // The screen that armed it is gone; its stack still goes home.
                                    popToHomeScreen(navigation);
                                }
                            });
}

void KivoBaseViewController::redirectToHome()
{
    popToHomeScreen(navigationController());
}

// Returns to the first home screen found from the bottom of the stack. With A, home, B and C
// stacked in that order, B and C come off and home shows. It returns false and leaves the stack as
// it is when there is no stack or no home screen on it.
bool KivoBaseViewController::popToHomeScreen(NavigationController* navigation)
{
    if (navigation == nullptr) {
        return false;
    }
    for (ViewController* candidate : navigation->viewControllers()) {
        auto* screen = qobject_cast<KivoBaseViewController*>(candidate);
        if (screen != nullptr && screen->isHomeScreen()) {
            // Popping to the lowest home screen takes every higher one off too.
            navigation->popToViewController(candidate, Animated::Yes);
            return true;
        }
    }
    return false;
}

// Makes the same search as popToHomeScreen() without moving anything, so the two must agree on
// what counts as a home screen.
bool KivoBaseViewController::hasHomeScreen(const NavigationController* navigation)
{
    if (navigation == nullptr) {
        return false;
    }
    for (ViewController* candidate : navigation->viewControllers()) {
        auto* screen = qobject_cast<KivoBaseViewController*>(candidate);
        if (screen != nullptr && screen->isHomeScreen()) {
            return true;
        }
    }
    return false;
}

QString KivoBaseViewController::spokenName() const
{
    const QString key = QStringLiteral("access.screen.") + storyboardIdentifier();
    const QString name = Bundle::runTimeLocalizedStringForKey(key);
    // A lookup that gives back its own key is taken as having no translation. For a screen with
    // identifier X, the text of "access.screen.X" is used if there is one and the screen's title
    // otherwise; an empty identifier also falls back to the title.
    return storyboardIdentifier().isEmpty() || name == key ? title() : name;
}

void KivoBaseViewController::setScreenName(const QString& name)
{
    screenName_ = name;
    // A screen view is sent on every call, even when the name is unchanged, so call this once for
    // each view that should be counted.
    services_.tracker().sendScreenView(name);
}

QWidget* KivoBaseViewController::makeRootView()
{
    return makeFilledView(QStringLiteral("view"), groundColor());
}

void KivoBaseViewController::fillParent(QWidget* view)
{
    const QHash<QString, QWidget*> views{{QStringLiteral("view"), view}};
    // The rules belong to the parent's layout, so the view must already have a parent when this is
    // called.
    ConstraintLayout* layout = ConstraintLayout::of(view->parentWidget());
    layout->addConstraints(QStringLiteral("H:|-0-[view]-0-|"), views);
    layout->addConstraints(QStringLiteral("V:|-0-[view]-0-|"), views);
}

QSize KivoBaseViewController::screenSize() const
{
    return services_.screenSize();
}

// Returns -1 for a null object, for one that was never tagged and for a tag that is not an
// integer. Do not use -1 as a real tag, because callers could not tell it from a missing one.
int KivoBaseViewController::tagOf(const QObject* view)
{
    bool ok = false;
    const int tag = view != nullptr ? view->property(kTagProperty).toInt(&ok) : -1;
    return ok ? tag : -1;
}

// Unlike tagOf(), this needs a non-null object.
void KivoBaseViewController::setTag(QObject* view, int tag)
{
    view->setProperty(kTagProperty, tag);
}

}  // namespace kivo
