#include "home/KivoHomeViewController.h"

#include "home/HomeButton.h"
#include "home/ResizeWatcher.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/NavigationController.h"
#include "screenbase/Labels.h"
#include "screenbase/RestartPrompt.h"
#include "store/Notifications.h"
#include "sync/CatalogueUpdate.h"
#include "screenbase/KioskServices.h"
#include "platform/ui/TextScale.h"
#include "util/Fonts.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {

constexpr unsigned long kTitlePadding = 60;
constexpr int kGutter = 6;
constexpr char kBodyProperty[] = "preparedBody";
// Whether a body stands above its title (a title pinned to the bottom).
constexpr char kPinnedProperty[] = "bodyAboveTitle";

// The artwork of the five buttons: a bundle picture behind each, and the
// fragrance wheel as the emblem of the families.
struct ButtonLook {
    const char* name;
    const char* background;
    const char* emblem;
    HomeButton::EmblemPlace place;
};

const ButtonLook kLooks[] = {
    {"matchButton", "header_softfloral", "", HomeButton::EmblemPlace::None},
    {"exploreButton", "", "fragrancewheel", HomeButton::EmblemPlace::Lower},
    {"scentButton", "button_scent", "", HomeButton::EmblemPlace::None},
    {"styleButton", "button_elegant", "", HomeButton::EmblemPlace::None},
    {"brandButton", "button_brand", "", HomeButton::EmblemPlace::None},
};

}  // namespace

KivoHomeViewController::KivoHomeViewController(KioskServices& services, QObject* parent)
    : KivoBaseViewController(services, parent)
{
}

KivoHomeViewController::~KivoHomeViewController() = default;

void KivoHomeViewController::addHomeButton() {}

void KivoHomeViewController::loadView()
{
    QWidget* root = makeRootView();
    QPointer<QPushButton>* fields[] = {&matchButton_, &exploreButton_, &scentButton_, &styleButton_, &brandButton_};
    for (int i = 0; i < 5; ++i) {
        auto* button = new HomeButton(QString::fromLatin1(kLooks[i].background), QString::fromLatin1(kLooks[i].emblem),
                                      kLooks[i].place, root);
        button->setObjectName(QString::fromLatin1(kLooks[i].name));
        *fields[i] = button;
    }
    ResizeWatcher::watch(root, [this] { arrangeButtons(); });
    setView(root);
}

int KivoHomeViewController::lowerButtonHeightFor(int screenHeight)
{
    return static_cast<int>(std::lround(screenHeight * 0.43359375));
}

void KivoHomeViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();

    lowerButtonHeight_ = lowerButtonHeightFor(screenSize().height());

    auto text = [](const char* key) { return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key)); };
    configureButton(matchButton_, text("home.match_my_favourite.title"), text("home.match_my_favourite.body"),
                    kTitlePadding, true);
    configureButton(exploreButton_, text("home.explore_families.title"), text("home.explore_families.body"),
                    kTitlePadding, false);
    configureButton(scentButton_, text("home.search_by_scent.title"), text("home.search_by_scent.body"),
                    kTitlePadding, false);
    configureButton(styleButton_, text("home.browse_by_style.title"), text("home.browse_by_style.body"),
                    kTitlePadding, true);
    configureButton(brandButton_, text("home.search_by_brand.title"), text("home.search_by_brand.body"),
                    kTitlePadding, false);

    for (QPushButton* button : {matchButton_.data(), brandButton_.data(), scentButton_.data()}) {
        connect(button, &QPushButton::clicked, this, [this, button] { buttonPressed(button); });
    }
    // The wheel and the styles open through their segues alone.
    connect(exploreButton_, &QPushButton::clicked, this,
            [this] { open(Routes::wheel, exploreButton_); });
    connect(styleButton_, &QPushButton::clicked, this,
            [this] { open(Routes::styles, styleButton_); });

    // A newer catalogue is fetched in the background and installed; the
    // notification below then asks for a restart.
    CatalogueUpdate::start(services().http(), services().configuration());

    databaseReplacedObserver_ = ObserverToken(NotificationCenter::defaultCenter().addObserver(
        kDatabaseReplacedNotification, [this](const QVariant&) { databaseReplaced(); }));
    arrangeButtons();
}

void KivoHomeViewController::viewWillAppear(Animated animated)
{
    KivoBaseViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
    }
    setScreenName(QStringLiteral("Home"));
    // The kiosk never goes to the background, where finished days would be
    // sent: a return home on a new day sends them.
    services().log().checkFilesIfDayChanged(services().http());
}

void KivoHomeViewController::arrangeButtons()
{
    QWidget* root = view();
    if (matchButton_.isNull() || root->width() <= 0) {
        return;
    }
    const int w = root->width();
    const int h = root->height();
    const int lower = lowerButtonHeight_;
    const int upperHeight = qMax(0, h - lower - 3 * kGutter);
    const int upperTop = kGutter;
    const int lowerTop = upperTop + upperHeight + kGutter;

    // Upper row: match my favourite (wide) and explore families.
    const int upperInner = w - 3 * kGutter;
    const int matchWidth = upperInner * 3 / 5;
    matchButton_->setGeometry(kGutter, upperTop, matchWidth, upperHeight);
    exploreButton_->setGeometry(2 * kGutter + matchWidth, upperTop, upperInner - matchWidth, upperHeight);

    // Lower row: scent, style and brand, side by side, all `lower` high.
    const int lowerInner = w - 4 * kGutter;
    const int third = lowerInner / 3;
    scentButton_->setGeometry(kGutter, lowerTop, third, lower);
    styleButton_->setGeometry(2 * kGutter + third, lowerTop, third, lower);
    brandButton_->setGeometry(3 * kGutter + 2 * third, lowerTop, lowerInner - 2 * third, lower);
}

void KivoHomeViewController::configureButton(QPushButton* button, const QString& title, const QString& body,
                                             unsigned long padding, bool pinnedToBottom)
{
    if (button == nullptr) {
        return;
    }
    // The rules below place both labels once, when the batch ends; each
    // rule on its own would lay out both texts again.
    ConstraintLayout* layout = ConstraintLayout::of(button);
    const ConstraintLayout::Batch batch(layout);
    QLabel* titleLabel = makeCaption(button, QStringLiteral("titleLabel"), Fonts::avenirBlack(17),
                                     QStringLiteral("color: white; background: transparent;"));
    titleLabel->setText(title);
    titleLabel->setWordWrap(true);

    // The body text: centred, 12 points between its lines (2 with large
    // text), beside the title on the side away from the button's edge.
    auto* bodyLabel = new QLabel(button);
    bodyLabel->setObjectName(QStringLiteral("bodyLabel"));
    bodyLabel->setFont(Fonts::helveticaNeueLight(15));
    bodyLabel->setWordWrap(true);
    bodyLabel->setTextFormat(Qt::RichText);
    bodyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    bodyLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 210); background: transparent;"));
    bodyLabel->setProperty(kPinnedProperty, pinnedToBottom);
    button->setProperty(kBodyProperty, setSpacedText(bodyLabel, body, bodySpacing()));
    // The labels show with their button; a button already on screen shows
    // them now. Only an empty body is hidden. A label shown before its
    // button would first be sized to its text, a layout of its text that the
    // rules below replace.
    if (body.isEmpty()) {
        bodyLabel->hide();
    } else if (button->isVisible()) {
        bodyLabel->show();
    }
    if (button->isVisible()) {
        titleLabel->show();
    }
    // Speech and screen readers name the button by its title and describe
    // it by its body.
    button->setAccessibleName(title);
    button->setAccessibleDescription(body);

    const QHash<QString, QWidget*> views{{QStringLiteral("titleLabel"), titleLabel},
                                         {QStringLiteral("bodyLabel"), bodyLabel}};
    layout->addConstraints(QStringLiteral("H:|-40-[titleLabel]-40-|"), views);
    if (pinnedToBottom) {
        layout->addConstraints(QString::asprintf("V:[titleLabel]-%lu-|", padding), views);
    } else {
        layout->addConstraints(QString::asprintf("V:|-%lu-[titleLabel]", padding), views);
    }
    placeBody(button, bodyLabel);
}

int KivoHomeViewController::bodySpacing() const
{
    return services().textScale() != TextScale::kNormal ? 2 : 12;
}

void KivoHomeViewController::placeBody(QPushButton* button, QLabel* bodyLabel)
{
    const bool large = services().textScale() != TextScale::kNormal;
    ConstraintLayout* layout = ConstraintLayout::of(button);
    layout->removeConstraintsFor(bodyLabel);
    const QHash<QString, QWidget*> views{
        {QStringLiteral("titleLabel"), button->findChild<QLabel*>(QStringLiteral("titleLabel"))},
        {QStringLiteral("bodyLabel"), bodyLabel}};
    const bool above = bodyLabel->property(kPinnedProperty).toBool();
    layout->addConstraints(
        above ? QStringLiteral("V:[bodyLabel]-10-[titleLabel]") : QStringLiteral("V:[titleLabel]-10-[bodyLabel]"), views);
    layout->addConstraints(
        large ? QStringLiteral("H:|-20-[bodyLabel]-20-|") : QStringLiteral("H:|-60-[bodyLabel]-60-|"), views);
}

void KivoHomeViewController::applyTextScale(qreal)
{
    for (QPushButton* button : {matchButton_.data(), exploreButton_.data(), scentButton_.data(), styleButton_.data(),
                                brandButton_.data()}) {
        if (button == nullptr) {
            continue;
        }
        if (auto* bodyLabel = button->findChild<QLabel*>(QStringLiteral("bodyLabel"))) {
            const QString body = bodyLabel->property("plainText").toString();
            button->setProperty(kBodyProperty, setSpacedText(bodyLabel, body, bodySpacing()));
            placeBody(button, bodyLabel);
        }
    }
}

QString KivoHomeViewController::preparedBody(const QPushButton* button) const
{
    return button != nullptr ? button->property(kBodyProperty).toString() : QString();
}

void KivoHomeViewController::buttonPressed(QObject* sender)
{
    if (sender == matchButton_) {
        showFragranceSearch();
    } else if (sender == brandButton_) {
        showBrandSearch();
    } else if (sender == scentButton_) {
        showScentSearch();
    }
}

void KivoHomeViewController::showFragranceSearch()
{
    showSearch(SearchMode::Fragrance);
}

void KivoHomeViewController::showBrandSearch()
{
    showSearch(SearchMode::Brand);
}

void KivoHomeViewController::showScentSearch()
{
    showSearch(SearchMode::Scent);
}

void KivoHomeViewController::showSearch(SearchMode mode)
{
    searchType_ = mode;
    open(Routes::search, mode, this);
}

void KivoHomeViewController::databaseReplaced()
{
    // Delivered on the thread that installed the catalogue; the alert is
    // shown from the main thread. The second notification of one download
    // finds the prompt on screen (or waiting) and shows nothing more.
    RestartPrompt::show();
}

}  // namespace kivo
