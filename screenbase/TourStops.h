#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace kivo {

// The stops of the kiosk's tour that the screen folders add for their
// screens. A stop starts from the home screen: it opens its screen and
// returns true, or returns false when there is nothing to show. The tour
// then saves a picture named after the stop and returns to the home screen.
//
// Threads: main thread only (folders add their stops while registering their
// screens at start-up).
class TourStops {
public:
    using Step = std::function<bool(NavigationController* navigation)>;

    static void add(const QString& name, Step step);
    // The stops in the order they were added.
    static const QList<std::pair<QString, Step>>& all();

    // For a step: makes the screen `Screen` (by its kIdentifier) from the
    // kiosk's storyboard, lets `fill` hand it what it shows, and pushes it
    // without animation. The screen pushed, or null when none could be made.
    template <typename Screen>
    static Screen* push(NavigationController* navigation, const std::function<void(Screen&)>& fill = {})
    {
        std::unique_ptr<Screen> screen =
            Storyboard::named(QStringLiteral("Storyboard"))->instantiate<Screen>(Screen::kIdentifier);
        if (!screen) {
            return nullptr;
        }
        if (fill) {
            fill(*screen);
        }
        Screen* pushed = screen.get();
        navigation->pushViewController(std::move(screen), Animated::No);
        return pushed;
    }
};

}  // namespace kivo
