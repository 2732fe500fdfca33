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
// left out. Then every stop the screen folders added (TourStops), each
// from the home screen. Every step runs without animation.
//
// The home screen, its ways and the stops are then walked again in each of
// the four languages, and every text on show is measured against its view
// (clippedTexts) and against its ground (lowContrastTexts): a text that
// does not fit, or is too faint to read, fails the tour, naming it.
class Tour {
public:
    // Called at every measured screen in every language, once it has
    // settled, with the kiosk's event loop free to run inside it.
    using ScreenHook = std::function<void(const QString& language, const QString& screen)>;

    // Runs the tour on a launched kiosk; returns the files written, with
    // `error` set when something failed (no home screen, a file that could
    // not be written, texts that do not fit).
    static QStringList run(KioskApplication& kiosk, const QString& folder, QString& error,
                           const ScreenHook& atEachScreen = {});

    // The hook of --tour-wait: prints {"language": ..., "screen": ...} as one
    // line on standard output and runs the event loop until a line comes on
    // standard input (or it ends), so an outside client (the accessibility
    // sweep) can look at the screen meanwhile.
    static ScreenHook waitForOutsideLook();
};

}  // namespace kivo
