#pragma once

#include "platform/ui/Popover.h"
#include "presentation/KivoShareFragranceViewController.h"
#include "presentation/FragrancePrintPage.h"
#include "presentation/MailComposerPanel.h"
#include "store/Records.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kivo {

class KioskServices;
class KivoBaseViewController;

// The share work of the details page: the share button's toggle of the share
// popover, the snapshot of the page with the shop's branding picture laid
// over it, and the three choices: e-mail (the kiosk's mail composer), print
// (the print panel, with the page drawn for paper) and, where the shop's product link is set and the
// fragrance has a product code, a QR code of that link for the customer's
// phone.
//
// At most one share popover and one print panel exist at a time; both are
// anchored to the screen's share button, which keeps taking taps while they
// show. A tap outside the popover closes it and any print panel; a tap
// outside the print panel or the QR panel closes that panel. All of them
// close when the page leaves the screen.
//
// Ownership: a child of the screen it serves; owns its popovers and borrows
// the screen's services. The mail composer belongs to the screen's view it
// covers.
class FragranceShareController : public QObject, public KivoShareFragranceViewControllerDelegate {
    Q_OBJECT
public:
    using FragranceSource = std::function<FragrancePtr()>;
    using PrintContentSource = std::function<FragrancePrintContent()>;

    // `printContent` gives what the printed page shows; without it the page
    // shows the fragrance's name. The shop's branding is added to either.
    FragranceShareController(KivoBaseViewController* screen, FragranceSource fragrance,
                             PrintContentSource printContent = {});
    // The services of the screen it serves.
    KioskServices& services() const { return services_; }
    ~FragranceShareController() override;

    // The share button's action.
    void showShareDialog();

    void emailFragrance() override;
    void printFragrance() override;
    void phoneFragrance() override;

    // The picture of the screen's view as shown, opaque, with the picture
    // named by "share_brand_image" over its top-left corner (removed again
    // before this returns), `scale` pixels to the point.
    QImage takeSnapshot(qreal scale = 1);
    // The printed page: the screen's content laid out for paper, with the
    // shop's branding, at print resolution.
    QImage printPage() const;

    // Whether the kiosk can send mail: `smtp_url` is set in `configuration`.
    static bool canSendMail(const QVariantMap& configuration);
    // The product link for a code: `product_url` with "{code}" replaced by
    // the percent-encoded code, in its ASCII form; empty without a pattern
    // holding "{code}" or without a code.
    static QString productLink(const QString& pattern, const QString& code);
    // "<device name> - <fragrance name>".
    static QString printJobName(const QString& fragranceName);

    Popover* sharePopOverController() const { return sharePopOverController_; }
    Popover* printInteractionController() const { return printInteractionController_; }
    Popover* phonePopover() const { return phonePopover_; }
    MailComposerPanel* mailComposer() const { return mailComposer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchScreen();
    void dismissSharePopover();
    void dismissPrintPanel();
    void dismissPhonePanel();
    QString currentProductLink() const;
    QWidget* anchor() const;
    // Shows `content`, `size` points large, in a popover from the share
    // button, which keeps taking taps. The popover is kept in `slot` until a
    // tap outside it closes it and lets it go.
    Popover* presentPopover(QWidget* content, const QSize& size, QPointer<Popover>& slot);

    KioskServices& services_;
    QPointer<KivoBaseViewController> screen_;
    FragranceSource fragrance_;
    PrintContentSource printContent_;
    QPointer<Popover> sharePopOverController_;
    QPointer<Popover> printInteractionController_;
    QPointer<Popover> phonePopover_;
    QPointer<MailComposerPanel> mailComposer_;
    bool watching_ = false;
};

}  // namespace kivo
