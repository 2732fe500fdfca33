/*
 * Stacks two or three buttons into the share popover and passes each tap to the delegate.
 * loadView() creates the buttons and connects them to the public action methods, which do nothing
 * while no delegate is set. Whether there is a phone row is fixed at construction, and both
 * contentSize() and loadView() depend on it. Showing the popover does not report it by itself;
 * reportShown() has to be called for that.
 */
#include "presentation/KivoShareFragranceViewController.h"

#include <QFontMetricsF>

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/ui/TextScale.h"
#include "util/Fonts.h"

#include <QFrame>

namespace kivo {

const QString KivoShareFragranceViewController::kLayoutResource = QStringLiteral("KivoShareFragranceViewController");
const QString KivoShareFragranceViewController::kScreenName = QStringLiteral("Share");

KivoShareFragranceViewController::KivoShareFragranceViewController(AnalyticsTracker& tracker, bool offersPhone,
                                                                   QObject* parent)
    : ViewController(parent), tracker_(tracker), offersPhone_(offersPhone)
{
}

KivoShareFragranceViewController::~KivoShareFragranceViewController() = default;

QSize KivoShareFragranceViewController::contentSize() const
{
    return QSize(kWidth, kButtonHeight * (offersPhone_ ? 3 : 2));
}

void KivoShareFragranceViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(kLayoutResource);
    root->resize(contentSize());
    const QString style = QStringLiteral(
        "QPushButton { border: none; background: transparent; color: #0d0d0f; text-align: center; }"
        "QPushButton:pressed { background: #e9e3da; }");
    // Makes one full-width button in the given row, counted from 0 at the top. Rows start at
    // multiples of 38, so the third runs from 76 to 114, the full height with three choices.
    auto makeButton = [&](const QString& name, const QString& key, int row) {
        auto* button = new QPushButton(Bundle::runTimeLocalizedStringForKey(key), root);
        button->setObjectName(name);
        // A title too long for the narrow popover (French "Sur mon
        // téléphone") takes a smaller size instead of losing its ends.
        // The size is fitted as shown: with large text the button's font is
        // scaled, so the room is measured at the scale too.
        QFont font = Fonts::avenirMedium(15);
        button->setFont(font);
        const qreal scale = TextScale::scaleOf(button);
        const QString title = button->text();
        // The title has 123 - 12 = 111 points of room. Each round takes one off the unscaled size
        // and measures the scaled result again. The loop ends when the title fits or the shown
        // size is down to 11, so a very long title can still be too wide: from a shown size of 15
        // it tries 14, 13, 12 and 11, then stops.
        for (QFont shown = TextScale::scaledFont(font, scale);
             shown.pixelSize() > 11 && QFontMetricsF(shown).horizontalAdvance(title) > kWidth - kTitleMargin;
             shown = TextScale::scaledFont(font, scale)) {
            font.setPixelSize(font.pixelSize() - 1);
        }
        // The button gets the unscaled font, because the text scale is applied to it again when
        // shown.
        button->setFont(font);
        button->setStyleSheet(style);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(0, row * kButtonHeight, kWidth, kButtonHeight);
        // A thin line separates this row from the one above, inset 8 at each side. It is created
        // after the button and so lies on top of it, staying visible while the button is pressed.
        if (row > 0) {
            auto* rule = new QFrame(root);
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: #d8d2c8;"));
            rule->setGeometry(8, row * kButtonHeight, kWidth - 16, 1);
        }
        return button;
    };
    emailButton_ = makeButton(QStringLiteral("emailButton"), QStringLiteral("share.email"), 0);
    printButton_ = makeButton(QStringLiteral("printButton"), QStringLiteral("share.print"), 1);
    connect(emailButton_, &QPushButton::clicked, this, &KivoShareFragranceViewController::emailFragrance);
    connect(printButton_, &QPushButton::clicked, this, &KivoShareFragranceViewController::printFragrance);
    // When the phone is not offered, phoneButton_ stays null.
    if (offersPhone_) {
        phoneButton_ = makeButton(QStringLiteral("phoneButton"), QStringLiteral("share.phone"), 2);
        connect(phoneButton_, &QPushButton::clicked, this, &KivoShareFragranceViewController::phoneFragrance);
    }
    // The root was created without a parent and is handed over here, complete with its buttons and
    // lines.
    setView(root);
}

void KivoShareFragranceViewController::emailFragrance()
{
    if (delegate_ != nullptr) {
        delegate_->emailFragrance();
    }
}

void KivoShareFragranceViewController::printFragrance()
{
    if (delegate_ != nullptr) {
        delegate_->printFragrance();
    }
}

void KivoShareFragranceViewController::phoneFragrance()
{
    if (delegate_ != nullptr) {
        delegate_->phoneFragrance();
    }
}

void KivoShareFragranceViewController::reportShown()
{
    tracker_.sendScreenView(kScreenName);
}

}  // namespace kivo
