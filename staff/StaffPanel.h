#pragma once

#include "staff/StaffOverlay.h"
#include "platform/core/ExitRequest.h"
#include "platform/core/NotificationCenter.h"

#include <QHash>

namespace kivo {

class KioskServices;

// The staff panel, reached with the staff PIN: what staff and the retailer's
// IT need to know about this kiosk (version, catalogue date and stocked
// fragrances, whether the catalogue service and the image server answer,
// pictures still missing, finished day files waiting for upload and the last
// upload's result, the analytics hits still to be delivered, the printer's
// state), and what they can do (check for a newer catalogue now, upload finished days now,
// restart the kiosk, leave kiosk mode, close). Every action is written to the
// diagnostic log. It closes itself after a minute untouched, so that a panel
// left open does not stay within customers' reach.
//
// Views: "staffPanel", "staffPanelBox", the figures "staffVersion",
// "staffCatalogue", "staffCatalogueService", "staffImageServer",
// "staffMissingPictures", "staffDayFiles", "staffLastUpload", "staffAnalytics",
// "staffConfiguration" (read, the last good copy, or out of order), "staffPrinter"
// (the printer in use and its state as the print server reports it), the message
// line "staffMessage", the buttons "staffCheckCatalogue", "staffUploadDays",
// "staffRestart", "staffLeave", "staffClose".
//
// Ownership: a child of its host (see StaffOverlay); borrows the kiosk's
// services, which outlive it.
class StaffPanel : public StaffOverlay {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kIdle{60};
    // The exit status of "restart the kiosk" (ExitRequest::Restart), so the
    // service manager starts the kiosk again. "Leave kiosk mode" ends with 0.
    static constexpr int kRestartStatus = ExitRequest::Restart;

    StaffPanel(QWidget* host, KioskServices& services);

    static StaffPanel* open(QWidget* host, KioskServices& services);

    void checkCatalogue();
    void uploadDays();
    void restartKiosk();
    void leaveKioskMode();
    void closePanel();

    // Reads the figures afresh; the two services are asked again too.
    void refresh();
    // The text a figure shows.
    QString figure(const QString& name) const;
    QString message() const;

private:
    QLabel* addFigure(const QString& name, const QString& title);
    void setFigure(const QString& name, const QString& value);
    void refreshLocalFigures();
    // What a probe asks: the catalogue service (with the token) or one picture.
    enum class Probe { CatalogueService, Picture };
    void probe(const QString& name, const QString& url, Probe kind);
    QString configurationText() const;
    QString pictureProbeUrl() const;

    KioskServices& services_;
    QHash<QString, QLabel*> figures_;
    QLabel* message_ = nullptr;
    QTimer localRefresh_;
    ObserverToken replacedObserver_;
};

}  // namespace kivo
