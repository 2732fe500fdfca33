/*
 * Imitates a tap by sending a left press and then a release straight to a widget; sendEvent()
 * delivers each before it returns.
 */
#include "platform/ui/KeypadTap.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace kivo {

void keypadTap(QWidget* widget, QPoint point)
{
    QPointer<QWidget> target(widget);
    const QPointF local(point);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &press);
    if (target) {
        // At the release no button is held any more, so the set of buttons is empty.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(widget, &release);
    }
}

}  // namespace kivo
