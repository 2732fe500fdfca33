#pragma once

#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QPointer>

namespace kivo {

class KioskServices;

// The page a kiosk shows instead of the intro screen when its configuration
// cannot be used at all (the overlay is unreadable and none was ever read):
// "out of order" and a request to ask the shop's team, in each of the shop
// defaults' languages, rather than a shop without a name or a service.
//
// Ownership: the screen owns its views (children of its view); it borrows
// the services, whose configuration names the languages.
//
// Threads: the main thread only, like every widget.
class KivoOutOfOrderViewController : public ViewController {
    Q_OBJECT
public:
    explicit KivoOutOfOrderViewController(KioskServices& services, QObject* parent = nullptr);

    QLabel* messageLabel() const { return messageLabel_; }
    // The language codes the page is written in, in the order shown.
    QStringList languages() const;

protected:
    void loadView() override;
    void viewWillAppear(Animated animated) override;

private:
    KioskServices& services_;
    QPointer<QLabel> messageLabel_;
};

}  // namespace kivo
