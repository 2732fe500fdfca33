/*
 * Runs the share, print and phone popovers and the mail composer for one screen. Each popover is
 * held in a guarded pointer that doubles as its open flag: presentPopover fills it and hangs the
 * popover from the share button, release empties it. The callbacks given at construction are asked
 * again on each action, so a panel follows the fragrance of that moment. An event filter on the
 * screen's view, installed when a popover is first opened, closes the popovers when that view
 * hides.
 */
#include "presentation/FragranceShareController.h"

#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/Logging.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/QrCode.h"
#include "presentation/MailComposerPanel.h"
#include "presentation/PrintPanel.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoBaseViewController.h"
#include "util/Fonts.h"

#include <QBuffer>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kQrSide = 360;  // points: about 9 cm on a kiosk screen, read from a metre
constexpr QSize kPhonePanel(400, 460);

// Closes a popover and lets it go once the event that closed it has finished.
void release(QPointer<Popover>& popover)
{
    // The slot is emptied before dismiss, so code that runs during the closing already finds the
    // panel gone, and a second call does nothing.
    if (Popover* p = popover.data()) {
        popover = nullptr;
        p->dismiss(Animated::Yes);
        p->deleteLater();
    }
}

}  // namespace

// The controller becomes a child of `screen`, which must not be null since its services are read
// at once.
FragranceShareController::FragranceShareController(KivoBaseViewController* screen, FragranceSource fragrance,
                                                   PrintContentSource printContent)
    : QObject(screen),
      services_(screen->services()),
      screen_(screen),
      fragrance_(std::move(fragrance)),
      printContent_(std::move(printContent))
{
}

bool FragranceShareController::eventFilter(QObject* watched, QEvent* event)
{
    // The panels stand on the canvas, above every screen: when the page
    // leaves (back, home, the kiosk timeout), they go with it.
    if (screen_ && watched == screen_->view() && event->type() == QEvent::Hide) {
        dismissSharePopover();
        dismissPrintPanel();
        dismissPhonePanel();
    }
    // The hide event is only observed; passing it on lets the view handle it as usual.
    return QObject::eventFilter(watched, event);
}

void FragranceShareController::watchScreen()
{
    // The view is asked for when a popover opens, not in the constructor; the flag makes later
    // calls do nothing.
    if (screen_ && !watching_) {
        screen_->view()->installEventFilter(this);
        watching_ = true;
    }
}

FragranceShareController::~FragranceShareController()
{
    // Deleted at once, without the animation or the delay of release, while the slots that the
    // popovers' tap handlers refer to still exist. A popover already gone reads as null, which
    // delete accepts.
    delete sharePopOverController_.data();
    delete printInteractionController_.data();
    delete phonePopover_.data();
}

bool FragranceShareController::canSendMail(const QVariantMap& configuration)
{
    // A missing key gives an empty string and blanks are trimmed away, so both count as no mail
    // server.
    return !configuration.value(Configuration::kSmtpUrl).toString().trimmed().isEmpty();
}

QString FragranceShareController::productLink(const QString& pattern, const QString& code)
{
    const QString trimmedCode = code.trimmed();
    // A pattern without the placeholder would give every product the same link, so it counts as no
    // link at all.
    if (!pattern.contains(QLatin1String("{code}")) || trimmedCode.isEmpty()) {
        return {};
    }
    QString link = pattern.trimmed();
    // Encoding keeps a code from changing the shape of the link: " AB/1 " is trimmed and goes in
    // as AB%2F1, so its slash does not split the path.
    link.replace(QLatin1String("{code}"), QString::fromLatin1(QUrl::toPercentEncoding(trimmedCode)));
    const QUrl url(link, QUrl::StrictMode);
    // QUrl accepts a relative address as valid, so the scheme needs its own check.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return {};
    }
    return url.toString(QUrl::FullyEncoded);
}

QString FragranceShareController::printJobName(const QString& fragranceName)
{
    // Both values go in with one arg call, so a "%1" or "%2" inside the host name is not itself
    // replaced.
    return QStringLiteral("%1 - %2").arg(QSysInfo::machineHostName(), fragranceName);
}

QWidget* FragranceShareController::anchor() const
{
    return screen_ ? static_cast<QWidget*>(screen_->shareButtonItem()) : nullptr;
}

// `slot` must be one of this controller's members, because the tap handler keeps a reference to
// it. Callers check anchor() before they get here.
Popover* FragranceShareController::presentPopover(QWidget* content, const QSize& size, QPointer<Popover>& slot)
{
    auto* popover = new Popover(content, this);
    popover->setContentSize(size);
    popover->setPassthroughViews({anchor()});
    // `slot` is a member of this controller, which outlives the connection.
    connect(popover, &Popover::dismissedByOutsideTap, this, [&slot, popover] {
        // Acts only while the slot still holds this popover, so one that was released or replaced
        // meanwhile does not clear its successor. Deletion is deferred because the popover is
        // still emitting the signal.
        if (slot == popover) {
            slot = nullptr;
            popover->deleteLater();
        }
    });
    slot = popover;
    popover->presentFromView(anchor(), Animated::Yes);
    return popover;
}

QString FragranceShareController::currentProductLink() const
{
    // An unset callback and a null fragrance both lead to an empty link, on which phoneFragrance
    // stops.
    const FragrancePtr fragrance = fragrance_ ? fragrance_() : nullptr;
    if (!fragrance) {
        return {};
    }
    return productLink(services_.configurationValue(Configuration::kProductUrl).toString(),
                       fragrance->externalProductId);
}

void FragranceShareController::dismissSharePopover()
{
    release(sharePopOverController_);
}

void FragranceShareController::dismissPrintPanel()
{
    release(printInteractionController_);
}

void FragranceShareController::dismissPhonePanel()
{
    release(phonePopover_);
}

void FragranceShareController::showShareDialog()
{
    // Works as a toggle: when the share popover is open, this call only closes it. An open print
    // or phone panel is closed in either case, and nothing happens while the mail composer is up.
    if (!screen_ || !anchor() || mailComposer_) {
        return;
    }
    if (printInteractionController_) {
        dismissPrintPanel();
    }
    if (phonePopover_) {
        dismissPhonePanel();
    }
    if (sharePopOverController_) {
        dismissSharePopover();
        return;
    }
    watchScreen();
    auto* share = new KivoShareFragranceViewController(services_.tracker(), !currentProductLink().isEmpty());
    // The view takes its size here because presentPopover is given view()->size() below.
    share->view()->resize(share->contentSize());
    share->setDelegate(this);
    Popover* popover = presentPopover(share->view(), share->view()->size(), sharePopOverController_);
    // Ties the view controller's life to the popover, so deleting the popover frees it too.
    share->setParent(popover);
    // A tap outside the share popover closes the print panel as well.
    connect(popover, &Popover::dismissedByOutsideTap, this, [this] {
        if (printInteractionController_) {
            dismissPrintPanel();
        }
    });
    share->reportShown();
}

QImage FragranceShareController::takeSnapshot(qreal scale)
{
    if (!screen_) {
        return {};
    }
    QWidget* root = screen_->view();
    ImageView* overlay = nullptr;
    const QString brandImage = services_.configurationValue(Configuration::kShareBrandImage).toString();
    if (!brandImage.isEmpty()) {
        // A name the bundle lacks gives an empty overlay: no branding.
        overlay = new ImageView(brandImage, root);
        overlay->setObjectName(QStringLiteral("shareBrandImageView"));
        overlay->setGeometry(QRect(QPoint(0, 0), overlay->sizeHint()));
        overlay->show();
        overlay->raise();
    }
    // Drawn afresh at the asked scale, so text and lines stay sharp on paper
    // rather than being a screenshot blown up.
    QImage picture((QSizeF(root->size()) * scale).toSize(), QImage::Format_RGB32);
    // With the ratio set, painting works in the view's own points: a 1024 x 768 view at scale 2
    // fills 2048 x 1536 pixels.
    picture.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, so anything the view leaves unpainted would otherwise
    // show garbage.
    picture.fill(Qt::black);
    root->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The overlay is a child of the live view; it goes before control returns to the event loop,
    // so the customer does not see it.
    delete overlay;
    // Back to 1, so that whoever uses the picture sees its full pixel size as its size.
    picture.setDevicePixelRatio(1);
    return picture;
}

QImage FragranceShareController::printPage() const
{
    FragrancePrintContent content;
    if (printContent_) {
        content = printContent_();
    } else if (const FragrancePtr fragrance = fragrance_ ? fragrance_() : nullptr) {
        content.name = fragrance->name;
    }
    const QVariantMap& configuration = services_.configuration();
    // Set after the callback has run, so the configuration's branding replaces whatever the
    // callback put in these two fields.
    content.brandImage = configuration.value(Configuration::kShareBrandImage).toString();
    content.retailer = configuration.value(Configuration::kRetailer).toString();
    // At the default 300 pixels per inch the sheet is 2480 x 3508 pixels (595.28 x 300 / 72,
    // rounded, by 841.89 x 300 / 72).
    return FragrancePrintPage::render(content);
}

void FragranceShareController::emailFragrance()
{
    dismissSharePopover();
    if (!canSendMail(services_.configuration()) || !screen_) {
        return;
    }
    const FragrancePtr fragrance = fragrance_ ? fragrance_() : nullptr;
    const QImage snapshot = takeSnapshot();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    snapshot.save(&buffer, "PNG");

    MailMessage draft;
    // Without a fragrance the mail still opens, with an empty subject and the snapshot attached.
    draft.subject = fragrance ? fragrance->name : QString();
    draft.body = services_.configurationValue(Configuration::kEmailLink).toString();
    draft.attachments.append({QStringLiteral("fragrance.png"), "image/png", png});
    auto* composer = new MailComposerPanel(screen_->view(), services_.mail(), draft, QPixmap::fromImage(snapshot),
                                           services_.mailSettings());
    mailComposer_ = composer;
    // Finished (any way): the composer goes, nothing else happens.
    connect(composer, &MailComposerPanel::finished, this, [this] { mailComposer_ = nullptr; });
    // Comes last, when mailComposer_ is set and finished is connected, so an early finish still
    // clears the pointer that blocks showShareDialog.
    composer->present();
}

void FragranceShareController::printFragrance()
{
    if (sharePopOverController_) {
        dismissSharePopover();
    }
    if (!screen_ || !anchor()) {
        return;
    }
    // Frees the slot first; otherwise presentPopover would overwrite it and the old panel could no
    // longer be closed from here.
    dismissPrintPanel();
    watchScreen();
    const FragrancePtr fragrance = fragrance_ ? fragrance_() : nullptr;
    auto* panel = new PrintPanel(printPage(), printJobName(fragrance ? fragrance->name : QString()),
                                 services_.configurationValue(Configuration::kPrinter).toString());
    connect(panel, &PrintPanel::printed, this, [this] { dismissPrintPanel(); });
    connect(panel, &PrintPanel::cancelled, this, [this] { dismissPrintPanel(); });
    presentPopover(panel, PrintPanel::kSize, printInteractionController_);
}

void FragranceShareController::phoneFragrance()
{
    dismissSharePopover();
    const QString link = currentProductLink();
    if (link.isEmpty() || !anchor()) {
        return;
    }
    const QImage code = QrCode::renderAtLeast(link, kQrSide);
    if (code.isNull()) {
        qCWarning(lcUi, "The product link cannot be drawn as a QR code");
        return;
    }
    watchScreen();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("phonePanel"));
    auto* picture = new ImageView(content);
    picture->setObjectName(QStringLiteral("productQrImage"));
    // The link doubles as the picture's name, so the remote driver's dump can tell what the code
    // encodes.
    picture->setImage(QPixmap::fromImage(code), link);
    picture->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    // Whole pixels per module keep the code sharp.
    picture->setGeometry((kPhonePanel.width() - code.width()) / 2, 16, code.width(), code.height());
    auto* caption = new QLabel(Bundle::runTimeLocalizedStringForKey(QStringLiteral("phone.caption")), content);
    caption->setObjectName(QStringLiteral("phoneCaptionLabel"));
    caption->setFont(Fonts::helveticaNeue(15));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    // The panel grows below the code where the caption needs more lines
    // (large text).
    const int captionWidth = kPhonePanel.width() - 40;
    // With a code 360 high, the minimum of 460 leaves 60 points for the caption (460 - 32 - 360 -
    // 8); a caption 90 high makes the panel 490.
    const QSize panel(kPhonePanel.width(),
                      std::max(kPhonePanel.height(), 32 + code.height() + caption->heightForWidth(captionWidth) + 8));
    content->resize(panel);
    // Starts 8 points below the code and ends 8 above the panel's foot: from 384 to 452 for a code
    // of 360 in a panel of 460.
    caption->setGeometry(20, 24 + code.height(), captionWidth, panel.height() - 32 - code.height());
    presentPopover(content, panel, phonePopover_);
}

}  // namespace kivo
