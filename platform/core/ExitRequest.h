#pragma once

#include <QEvent>

namespace kivo {

// A request to end the kiosk process with an exit status, sent to the
// application object. The parts that ask (the "Database Updated" prompt, the
// staff panel) lie below the object that carries the request out
// (KioskApplication, which ends the process at once after its HTTP client has
// stopped), so they ask through Qt's own dispatch to the application rather
// than by naming it.
//
// Threads: send() on the main thread only, like the widgets that ask.
class ExitRequest : public QEvent {
public:
    // The statuses the kiosk ends with, as the service manager reads them.
    enum Status : int {
        // "Leave kiosk mode": the kiosk is done; the service manager leaves it stopped.
        Left = 0,
        // "OK" of "Database Updated": staff start the kiosk again on the new catalogue.
        CatalogueReplaced = 1,
        // "Restart the kiosk": a temporary failure (EX_TEMPFAIL), so the
        // service manager starts the kiosk again.
        Restart = 75,
    };

    explicit ExitRequest(int status);

    int status() const { return status_; }

    static QEvent::Type eventType();

    // Sends the request to the application object at once. With nothing
    // there to carry it out (no kiosk running), the event loop is asked to
    // end with the status instead, and a line says so.
    static void send(int status);

private:
    int status_;
};

}  // namespace kivo
