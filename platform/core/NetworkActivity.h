#pragma once

#include <QObject>

#include <mutex>

namespace kivo {

// The network-activity indicator: a process-wide count of running transfers
// that the shell shows as a mark in the bar while it is above zero.
// transferStarted() and transferEnded() may be called from any thread; the
// count changes at once, and indicator() emits visibilityChanged later on
// the main thread with the indicator's visibility at that moment, only when
// it changed since it was last emitted.
//
// Ownership: the count and the indicator object are process-wide, like the
// platform's own indicator: transfers are counted wherever they run, and
// whoever shows the mark connects to indicator().
// Threads: transferStarted(), transferEnded() and the readings from any
// thread; visibilityChanged is emitted on the main thread.
class NetworkActivity : public QObject {
    Q_OBJECT
public:
    static void transferStarted();
    static void transferEnded();

    static int runningTransfers();
    static bool isVisible();

    // The object that emits visibilityChanged.
    static NetworkActivity& indicator();

signals:
    void visibilityChanged(bool visible);

private:
    NetworkActivity();
    static void change(int delta);
    // On the main thread: emits when the visibility differs from what was
    // last emitted, so several changes in a row collapse into one signal.
    void deliver();

    std::mutex mutex_;
    int running_ = 0;
    bool shown_ = false;  // what was last emitted
};

}  // namespace kivo
