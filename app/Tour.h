#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {

class KioskApplication;
class NavigationController;

// Walks the kiosk through every screen that exists and saves a 1024 x 768
// PNG of each into a folder: the intro (also in French and with its details
// notice), the home screen (also in French), and each screen that the home
// screen's buttons open. A screen that is not built yet opens nothing and is
// left out. Every step runs without animation.
class Tour {
public:
    // A further stop of the tour, registered by a subsystem for its screen:
    // starting from the home screen it opens that screen and returns true, or
    // returns false when there is nothing to show. The tour then saves the
    // picture and returns to the home screen.
    using Step = std::function<bool(NavigationController* navigation)>;
    static void registerStep(const QString& name, Step step);

    // Runs the tour on a launched kiosk; returns the files written, or an
    // empty list with `error` set.
    static QStringList run(KioskApplication& kiosk, const QString& folder, QString& error);
};

}  // namespace kivo
