#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

class KioskApplication;
class NavigationController;

// Walks the kiosk through every screen that exists and saves a 1024 x 768
// PNG of each into a folder: the intro (also in French and with its details
// notice), the home screen (also in French), and each screen that the home
// screen's buttons open. A screen that is not built yet opens nothing and is
// left out. Then every stop the screen folders added (TourStops), each
// from the home screen. Every step runs without animation.
class Tour {
public:
    // Runs the tour on a launched kiosk; returns the files written, or an
    // empty list with `error` set.
    static QStringList run(KioskApplication& kiosk, const QString& folder, QString& error);
};

}  // namespace kivo
