#pragma once

#include <functional>

namespace kivo {

// The network-activity indicator: a process-wide count of running transfers
// that the shell shows as a mark in the bar while it is above zero.
// transferStarted() and transferEnded() may be called from any thread; the
// count changes at once, and the change handler runs later on the main thread
// with the indicator's visibility at that moment, only when it changed since
// the handler last ran.
//
// Ownership: process-wide state; the shell sets the handler at start-up.
//
// Threads: transferStarted(), transferEnded() and the readings from any
// thread; setChangeHandler() on the main thread, where the handler runs.
class NetworkActivity {
public:
    static void transferStarted();
    static void transferEnded();

    static int runningTransfers();
    static bool isVisible();

    static void setChangeHandler(std::function<void(bool visible)> handler);
};

}  // namespace kivo
