#include "wheel/WheelScreens.h"

#include "platform/ui/NavigationController.h"
#include "screenbase/KioskServices.h"
#include "wheel/KivoWheelViewController.h"
#include "wheel/WheelScrollViewManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <cmath>

namespace kivo {

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
               Qt::MouseButtons buttons, quint64 timestamp)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(widget, &event);
}

// The wheel screen opened from the home screen, or null.
KivoWheelViewController* openWheel(NavigationController* navigation)
{
    ViewController* home = navigation->topViewController();
    if (home == nullptr) {
        return nullptr;
    }
    home->performSegue(QStringLiteral("show_wheel_segue"), nullptr);
    navigation->finishAnimations();
    return dynamic_cast<KivoWheelViewController*>(navigation->topViewController());
}

// A finger on the wheel from one angle to another (degrees, clockwise from
// east) at `radius` points from its centre, then the glide to its end.
void turnWheel(WheelScrollViewManager* wheel, double fromDegrees, double toDegrees, double radius)
{
    const QPointF centre = wheel->wheelOrigin() + QPointF(wheel->wheelSize().width() / 2,
                                                          wheel->wheelSize().height() / 2);
    auto at = [&](double degrees) {
        const double a = degrees * M_PI / 180.0;
        return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    };
    // Twelve moves 5 milliseconds apart: a flick.
    constexpr int kSteps = 12;
    quint64 time = 1000;
    sendMouse(wheel, QEvent::MouseButtonPress, at(fromDegrees), Qt::LeftButton, Qt::LeftButton, time);
    for (int i = 1; i <= kSteps; ++i) {
        time += 5;
        sendMouse(wheel, QEvent::MouseMove, at(fromDegrees + (toDegrees - fromDegrees) * i / kSteps), Qt::NoButton,
                  Qt::LeftButton, time);
    }
    sendMouse(wheel, QEvent::MouseButtonRelease, at(toDegrees), Qt::LeftButton, Qt::NoButton, time);
    QElapsedTimer clock;
    clock.start();
    while (wheel->isGliding() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    wheel->finishAnimations();
}

}  // namespace

void registerWheelScreens(KioskServices& services)
{
    services.registerScreen<KivoWheelViewController>(QStringLiteral("wheel_view"));

    // The wheel after a quick turn of the finger a quarter round
    // counter-clockwise: it glides on and settles on another family.
    services.tourStops().add(QStringLiteral("wheel-turned"), [](NavigationController* navigation) {
        KivoWheelViewController* screen = openWheel(navigation);
        if (screen == nullptr || screen->fragranceWheelImageView() == nullptr) {
            return false;
        }
        turnWheel(screen->fragranceWheelImageView(), 40, -50, 70);
        return screen->currentSegment() != 0;
    });
}

}  // namespace kivo
