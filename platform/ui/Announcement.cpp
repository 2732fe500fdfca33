/*
 * Delivers a spoken text to a widget as a synchronous Qt event, whose type number is registered on
 * first use and then kept.
 */
#include "platform/ui/Announcement.h"

#include <QCoreApplication>
#include <QWidget>

namespace kivo {

Announcement::Announcement(QString text) : QEvent(eventType()), text_(std::move(text)) {}

QEvent::Type Announcement::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void Announcement::send(QWidget* source, const QString& text)
{
    if (source == nullptr || text.isEmpty()) {
        return;
    }
    // Can live on the stack: sendEvent returns only after delivery.
    Announcement announcement(text);
    QCoreApplication::sendEvent(source, &announcement);
}

}  // namespace kivo
