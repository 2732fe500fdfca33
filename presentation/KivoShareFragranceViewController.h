#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QPushButton>

namespace kivo {

// What the share popover reports: the customer's choice, nothing more. The
// details page implements it (through its share controller) and does the work.
class AnalyticsTracker;

class KivoShareFragranceViewControllerDelegate {
public:
    virtual ~KivoShareFragranceViewControllerDelegate() = default;
    virtual void emailFragrance() = 0;
    virtual void printFragrance() = 0;
    // The third choice, offered only where the shop's product link is set
    // and the fragrance has a product code.
    virtual void phoneFragrance() {}
};

// The share popover's content: the e-mail and print buttons, and the phone
// button when asked for. Not a screen of the stack and not derived from the
// screen base; it reports itself to the usage-analytics tracker as "Share"
// each time it is shown (reportShown()).
//
// Views: "emailButton", "printButton", "phoneButton".
//
// Ownership: the popover that shows it owns its view; the delegate is
// borrowed and must outlive it, and so is the tracker.
class KivoShareFragranceViewController : public ViewController {
    Q_OBJECT
public:
    static const QString kLayoutResource;  // "KivoShareFragranceViewController"
    static const QString kScreenName;      // "Share"
    static constexpr int kWidth = 123;
    // Room beside a button's title inside the popover, both sides together.
    static constexpr int kTitleMargin = 12;
    static constexpr int kButtonHeight = 38;

    explicit KivoShareFragranceViewController(AnalyticsTracker& tracker, bool offersPhone = false,
                                              QObject* parent = nullptr);
    ~KivoShareFragranceViewController() override;

    KivoShareFragranceViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(KivoShareFragranceViewControllerDelegate* delegate) { delegate_ = delegate; }

    bool offersPhone() const { return offersPhone_; }
    // 123 x 76 points with two choices, one button height more with three.
    QSize contentSize() const;

    // The buttons' actions.
    void emailFragrance();
    void printFragrance();
    void phoneFragrance();

    void reportShown();

    QPushButton* emailButton() const { return emailButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* phoneButton() const { return phoneButton_; }

protected:
    void loadView() override;

private:
    KivoShareFragranceViewControllerDelegate* delegate_ = nullptr;
    AnalyticsTracker& tracker_;
    bool offersPhone_ = false;
    QPointer<QPushButton> emailButton_;
    QPointer<QPushButton> printButton_;
    QPointer<QPushButton> phoneButton_;
};

}  // namespace kivo
