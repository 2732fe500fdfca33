#pragma once

#include "platform/ui/NavigationController.h"
#include "screenbase/Routes.h"

namespace kivo {

// Opens the screen of a tour stop the way a customer reaches it: `route`
// from the screen on top of `navigation`, given `payload`, without
// animation. Returns the screen, or null when nothing of that class opened.
//
// Threads: main thread only, like the tour.
template <class Screen, class Receiver, class Payload>
Screen* openTourScreen(NavigationController* navigation, const Route<Receiver, Payload>& route,
                       const std::type_identity_t<Payload>& payload)
{
    return dynamic_cast<Screen*>(openRoute(navigation->topViewController(), route, payload, nullptr, Animated::No));
}

template <class Screen>
Screen* openTourScreen(NavigationController* navigation, const PlainRoute& route)
{
    return openTourScreen<Screen>(navigation, route, NoPayload{});
}

}  // namespace kivo
