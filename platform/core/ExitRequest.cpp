/*
 * Delivers an exit status to the application object as a synchronous event, then reads the event's
 * accepted flag to decide whether the event loop must be ended instead.
 */
#include "platform/core/ExitRequest.h"

#include "platform/core/Logging.h"

#include <QCoreApplication>

namespace kivo {

ExitRequest::ExitRequest(int status) : QEvent(eventType()), status_(status)
{
    // Unanswered until the object that carries it out accepts it.
    ignore();
}

QEvent::Type ExitRequest::eventType()
{
    // Registered once, on first use, so every request carries the same type and a receiver can
    // compare against it.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ExitRequest::send(int status)
{
    QCoreApplication* application = QCoreApplication::instance();
    ExitRequest request(status);
    if (application != nullptr) {
        QCoreApplication::sendEvent(application, &request);
    }
    if (!request.isAccepted()) {
        qCWarning(lcApp, "no kiosk takes the request to exit with status %d; the event loop ends instead", status);
        QCoreApplication::exit(status);
    }
}

}  // namespace kivo
