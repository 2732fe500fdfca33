#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/Routes.h"

#include <QString>

#include <functional>
#include <memory>

namespace kivo {

// Opens the screen of a tour stop: makes the screen `identifier` of
// `storyboard`, lets `prepare` give it what it shows, and pushes it on
// `navigation` without animation. Returns the screen, or null (and pushes
// nothing) when the storyboard cannot make it.
//
// Threads: main thread only, like the tour.
template <class Screen>
Screen* openTourScreen(Storyboard* storyboard, NavigationController* navigation, const QString& identifier,
                       const std::function<void(Screen&)>& prepare = {})
{
    std::unique_ptr<Screen> screen = storyboard->instantiate<Screen>(identifier);
    if (!screen) {
        return nullptr;
    }
    if (prepare) {
        prepare(*screen);
    }
    Screen* opened = screen.get();
    navigation->pushViewController(std::move(screen), Animated::No);
    return opened;
}

// Opens the screen of a tour stop the way a customer reaches it: `route`
// from the screen on top of `navigation`, given `payload`, without
// animation. Returns the screen, or null when nothing of that class opened.
template <class Screen, class Receiver, class Payload>
Screen* openTourScreen(NavigationController* navigation, const Route<Receiver, Payload>& route,
                       const std::type_identity_t<Payload>& payload)
{
    return dynamic_cast<Screen*>(openRoute(navigation->topViewController(), route, payload, nullptr, Animated::No));
}

}  // namespace kivo
