#include "platform/core/NetworkActivity.h"

#include "platform/core/MainThread.h"

#include <mutex>

namespace kivo {

namespace {

struct State {
    std::mutex mutex;
    int running = 0;
    bool shown = false;  // what the handler was last told
    std::function<void(bool)> handler;
};

State& state()
{
    static State s;
    return s;
}

// Runs on the main thread: tells the handler when the visibility differs from
// what it last showed. Several changes in a row collapse into one call.
void deliver()
{
    State& s = state();
    std::function<void(bool)> handler;
    bool visible = false;
    {
        std::lock_guard lock(s.mutex);
        visible = s.running > 0;
        if (visible == s.shown) {
            return;
        }
        s.shown = visible;
        handler = s.handler;
    }
    if (handler) {
        handler(visible);
    }
}

void change(int delta)
{
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.running += delta;
        if (s.running < 0) {
            s.running = 0;
        }
    }
    runOnMain(deliver);
}

}  // namespace

void NetworkActivity::transferStarted()
{
    change(1);
}

void NetworkActivity::transferEnded()
{
    change(-1);
}

int NetworkActivity::runningTransfers()
{
    std::lock_guard lock(state().mutex);
    return state().running;
}

bool NetworkActivity::isVisible()
{
    return runningTransfers() > 0;
}

void NetworkActivity::setChangeHandler(std::function<void(bool visible)> handler)
{
    std::lock_guard lock(state().mutex);
    state().handler = std::move(handler);
}

}  // namespace kivo
