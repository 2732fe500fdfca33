/*
 * Shows the welcome screen: a backdrop, title and body text, a start button, a row of language
 * flags and a footer with two hidden gestures. loadView() builds the widgets without their texts,
 * viewDidLoad() wires them, and the first viewWillAppear() adds the flags that the configuration
 * asks for. Tapping a flag saves the language and then has configureView() read the texts again in
 * place. On the footer a double tap shows the app details and a long hold leads to the staff PIN
 * pad.
 */
#include "home/KivoIntroViewController.h"

#include "screenbase/TextFormat.h"
#include "staff/StaffPanel.h"
#include "staff/StaffPinPad.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/BandedPaint.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screenbase/Labels.h"
#include "screenbase/KioskServices.h"
#include "util/Fonts.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace kivo {


namespace {

// One row per language with a flag. Tags must be unique and positive: the lookups return the first
// match, the tour treats a tag above 0 as known, and the tag is part of the button's object name.
struct LanguageButton {
    const char* code;
    const char* image;
    int tag;
    const char* name;  // the language's own name, which speech and screen readers give the flag
};

// Note the order of the tags: German is 103, Dutch 104.
constexpr LanguageButton kLanguageButtons[] = {
    {"en", "intro_en_button", 101, "English"},
    {"fr", "intro_fr_button", 102, "Français"},
    {"de", "intro_de_button", 103, "Deutsch"},
    {"nl", "intro_nl_button", 104, "Nederlands"},
};

// The same 41 as the height of languageStackView in loadView(); change both together.
constexpr int kLanguageButtonSize = 41;

// The intro's backdrop: its picture from the bundle when there is one, else
// the house style: a deep gradient, the logo at the top and a fine gold rule
// under the title.
class IntroBackdrop : public QWidget {
public:
    IntroBackdrop() { setObjectName(QStringLiteral("view")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPixmap picture = Image::rendered(QStringLiteral("intro_background"), size());
        if (!picture.isNull()) {
            painter.drawPixmap(rect(), picture);
            return;
        }
        QRadialGradient glow(width() / 2.0, height() * 0.42, width() * 0.75);
        glow.setColorAt(0, QColor(0x3a, 0x2c, 0x3a));
        glow.setColorAt(1, QColor(0x0d, 0x0d, 0x0f));
        // The gradient and the frame, whose sides run the window's height,
        // in bands, so that the first paint starts no painting threads.
        BandedPaint::paint(painter, rect(), [this, &glow](QPainter& band, const QRect&) {
            band.fillRect(rect(), glow);
            band.setPen(QPen(QColor(0xc6, 0xa1, 0x5b, 90), 1));
            // The half pixel centres the 1-wide pen on a pixel row; on whole numbers antialiasing
            // would smear it over two.
            band.drawRect(QRectF(rect()).adjusted(18.5, 18.5, -18.5, -18.5));
        });
        painter.setPen(QPen(QColor(0xc6, 0xa1, 0x5b, 200), 1));
        // Placed for a title at its minimum height: 150 + 120 ends the title at 270, the body
        // starts at 310, and 290.5 lies between them. The line does not follow the constraints, so
        // a change there needs one here.
        painter.drawLine(QPointF(width() / 2.0 - 70, 290.5), QPointF(width() / 2.0 + 70, 290.5));
        const QSize logo = Image::naturalSize(QStringLiteral("logo"));
        if (!logo.isEmpty()) {
            // Fits the logo into 360 x 56 without distortion: 720 x 100 becomes 360 x 50, and 400
            // x 100 becomes 224 x 56.
            const QSize shown = logo.scaled(360, 56, Qt::KeepAspectRatio);
            painter.drawPixmap(QRect(QPoint((width() - shown.width()) / 2, 64), shown),
                               Image::rendered(QStringLiteral("logo"), shown));
        }
    }
};

}  // namespace

KivoIntroViewController::KivoIntroViewController(KioskServices& services, QObject* parent)
    : KivoBaseViewController(services, parent)
{
}

KivoIntroViewController::~KivoIntroViewController() = default;

// Exact match only: "fr" gives 102, while "fr-BE" or "FR" gives -1.
int KivoIntroViewController::tagForLanguage(const QString& code)
{
    for (const LanguageButton& button : kLanguageButtons) {
        if (code == QLatin1String(button.code)) {
            return button.tag;
        }
    }
    return -1;
}

// The inverse of tagForLanguage(); an unknown tag gives an empty string, which selectLanguage()
// takes as nothing to save.
QString KivoIntroViewController::languageForTag(int tag)
{
    for (const LanguageButton& button : kLanguageButtons) {
        if (tag == button.tag) {
            return QString::fromLatin1(button.code);
        }
    }
    return {};
}

void KivoIntroViewController::loadView()
{
    auto* root = new IntroBackdrop;
    titleLabel_ =
        makePaletteLabel(root, QStringLiteral("titleLabel"), Fonts::avenirBlack(38), QColor(0xf6, 0xf1, 0xea));
    bodyLabel_ =
        makePaletteLabel(root, QStringLiteral("bodyLabel"), Fonts::helveticaNeueLight(20), QColor(0xcf, 0xc6, 0xc9));
    bodyLabel_->setTextFormat(Qt::RichText);

    goButton_ = new QPushButton(root);
    goButton_->setObjectName(QStringLiteral("goButton"));
    goButton_->setFont(Fonts::avenirHeavy(18));
    goButton_->setFocusPolicy(Qt::NoFocus);
    goButton_->setCursor(Qt::PointingHandCursor);
    // The radius is half the height of 60 set below, which makes the ends round.
    goButton_->setStyleSheet(QStringLiteral(
        "QPushButton#goButton { color: #0d0d0f; background: #c6a15b; border: none; border-radius: 30px;"
        " padding: 0 36px; }"
        "QPushButton#goButton:pressed { background: #a8843f; }"));

    languageStackView_ = new QWidget(root);
    languageStackView_->setObjectName(QStringLiteral("languageStackView"));
    auto* row = new QHBoxLayout(languageStackView_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);

    broughtToYouLabel_ = makePaletteLabel(root, QStringLiteral("broughtToYouLabel"), Fonts::avenirMedium(13),
                                          QColor(0x8f, 0x86, 0x8a));
    // The three texts are centred and wrapped.
    for (QLabel* label : {titleLabel_.data(), bodyLabel_.data(), broughtToYouLabel_.data()}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }

    setView(root);

    ConstraintLayout* layout = ConstraintLayout::of(root);
    layout->addConstraints(QStringLiteral("H:|-40-[titleLabel]-40-|"));
    layout->addConstraints(QStringLiteral("V:|-150-[titleLabel(>=120)]-40-[bodyLabel(>=150)]"));
    layout->addConstraints(QStringLiteral("H:|-140-[bodyLabel]-140-|"));
    layout->centerX(goButton_);
    layout->addConstraints(QStringLiteral("H:[goButton(>=260)]"));
    // With both labels at their minimum the button spans 480 to 540 and the flags 580 to 621. On a
    // view 768 high the footer starts at 716, so longer texts have 95 points to grow into.
    layout->addConstraints(QStringLiteral("V:[bodyLabel]-20-[goButton(60)]-40-[languageStackView(41)]"));
    layout->centerX(languageStackView_);
    layout->addConstraints(QStringLiteral("H:|-40-[broughtToYouLabel]-40-|"));
    layout->addConstraints(QStringLiteral("V:[broughtToYouLabel(28)]-24-|"));
}

void KivoIntroViewController::arrange()
{
    if (auto* layout = ConstraintLayout::of(view())) {
        layout->apply();
    }
}

void KivoIntroViewController::addHomeButton() {}

void KivoIntroViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();
    // A freshly loaded view has an empty flag row, so the next viewWillAppear() has to fill it.
    languagesLoaded_ = false;
    connect(goButton_, &QPushButton::clicked, this, [this] { open(Routes::home, goButton_); });
    // The footer answers a double tap; a single tap does nothing.
    broughtToYouLabel_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // A label has no clicked signal, so its mouse events are read in eventFilter(); left
    // transparent to the mouse it would get none.
    broughtToYouLabel_->installEventFilter(this);
    staffPress_.setSingleShot(true);
    // Three seconds, not three give or take five percent.
    staffPress_.setTimerType(Qt::PreciseTimer);
    staffPress_.setInterval(kStaffPressMs);
    connect(&staffPress_, &QTimer::timeout, this, [this] { openStaffMode(); });
}

// Reads each text in the language in force at the call, so a new language must be saved first. It
// ends with arrange(), as the new texts may wrap to other heights.
void KivoIntroViewController::configureView()
{
    const QVariantMap& config = services().configuration();
    const QString retailer = config.value(Configuration::kRetailer).toString().toUpper();
    titleLabel_->setText(formatText(Bundle::runTimeLocalizedStringForKey(QStringLiteral("intro.title")), retailer));

    const QString body = Bundle::runTimeLocalizedStringForKey(QStringLiteral("intro.body"));
    setSpacedText(bodyLabel_, body, 12);

    goButton_->setText(Bundle::runTimeLocalizedStringForKey(QStringLiteral("intro.get_started")));

    const QString footer = Bundle::runTimeLocalizedStringForKey(QStringLiteral("intro.brought_to_you"));
    broughtToYouLabel_->setText(formatText(footer, QString::number(QDate::currentDate().year())));
    arrange();
}

void KivoIntroViewController::viewWillAppear(Animated animated)
{
    KivoBaseViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, animated);
    }
    setScreenName(QStringLiteral("Intro"));

    // The screen appears again on each return from home; without this guard every return would add
    // the flags once more.
    if (languagesLoaded_) {
        return;
    }
    languagesLoaded_ = true;
    const QVariantList languages = services().configurationValue(Configuration::kLanguages).toList();
    // Flags follow the configuration's order, and a code missing from the table is skipped: nl,
    // es, fr gives Dutch, then French.
    for (const QVariant& entry : languages) {
        const QString code = entry.toString();
        for (const LanguageButton& button : kLanguageButtons) {
            if (code == QLatin1String(button.code)) {
                addLanguageButton(QString::fromLatin1(button.image), button.tag)
                    ->setAccessibleName(QString::fromUtf8(button.name));
            }
        }
    }
    arrange();
}

// The stack view owns the button. The object name lets the tour find it, and the tag tells
// selectLanguage() which language was tapped.
QPushButton* KivoIntroViewController::addLanguageButton(const QString& image, int tag)
{
    auto* button = new QPushButton(languageStackView_);
    button->setObjectName(QStringLiteral("language_%1").arg(tag));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    Image::show(button, image, QSize(kLanguageButtonSize, kLanguageButtonSize));
    button->setFixedSize(kLanguageButtonSize, kLanguageButtonSize);
    setTag(button, tag);
    connect(button, &QPushButton::clicked, this, [this, button] { selectLanguage(button); });
    languageStackView_->layout()->addWidget(button);
    return button;
}

// The save comes before configureView(), which would otherwise show the old language again. A
// sender that is no button, or has an unknown tag, saves no language but still refreshes the
// screen.
void KivoIntroViewController::selectLanguage(QObject* sender)
{
    if (qobject_cast<QAbstractButton*>(sender) != nullptr) {
        const QString code = languageForTag(tagOf(sender));
        if (!code.isEmpty()) {
            UserDefaults::standard().setObject(UserDefaults::kLanguagesKey, QStringList{code});
        }
    }
    UserDefaults::standard().synchronize();
    configureView();
    addBackButton();
}

void KivoIntroViewController::showAppDetails()
{
    QString created = services().catalogue().dataUpdates.dbCreatedDate();
    if (created.isEmpty()) {
        created = QStringLiteral("unknown");
    }
    const QString message = QStringLiteral("Build number: ") + Bundle::versionString() + QStringLiteral("\n") +
                            QStringLiteral("Last DB Update: ") + created;
    auto alert = std::make_unique<Alert>(QStringLiteral("App Details"), message);
    alert->addButton(QStringLiteral("OK"));
    Alert::show(std::move(alert));
}

void KivoIntroViewController::openStaffMode()
{
    QWidget* host = navigationController() != nullptr ? navigationController()->canvas() : nullptr;
    if (host == nullptr && Window::main() != nullptr) {
        host = Window::main()->canvas();
    }
    if (host == nullptr) {
        return;
    }
    // One staff layer at a time (a closed one may wait to be deleted).
    for (const StaffOverlay* layer : host->findChildren<StaffOverlay*>()) {
        if (layer->isVisible()) {
            return;
        }
    }
    if (StaffPinPad* pad = StaffPinPad::openIfPinSet(host)) {
        // The connection does not depend on this screen: host is its context and services is
        // captured by reference, so services must outlive the pad.
        connect(pad, &StaffPinPad::accepted, host,
                [host, &services = services()] { StaffPanel::open(host, services); });
    }
}

// A double tap arrives as press, release, double click, release. The first press starts the staff
// timer and its release stops it; the second tap comes as a double click, not a press, so it does
// not start the timer again. Other events are only watched and passed on.
bool KivoIntroViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == broughtToYouLabel_) {
        // The staff press: held in place, not tapped; a release, a double
        // tap or a finger that slides away ends it.
        if (event->type() == QEvent::MouseButtonPress) {
            staffPressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            staffPress_.start();
        } else if (event->type() == QEvent::MouseMove) {
            // Measured from the press point, not the last move: 25 across and 15 down is 40 and
            // still holds, 25 and 16 ends it, and sliding back does not restart it.
            if ((static_cast<QMouseEvent*>(event)->position().toPoint() - staffPressAt_).manhattanLength() > 40) {
                staffPress_.stop();
            }
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick ||
                   event->type() == QEvent::Hide) {
            // Hide is included because a press cut off by leaving the screen must not open the pad
            // later.
            staffPress_.stop();
        }
    }
    if (watched == broughtToYouLabel_ && event->type() == QEvent::MouseButtonDblClick) {
        showAppDetails();
        return true;
    }
    return KivoBaseViewController::eventFilter(watched, event);
}

}  // namespace kivo
