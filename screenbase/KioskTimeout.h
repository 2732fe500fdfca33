#pragma once

#include <QPointer>

#include <functional>
#include <memory>

namespace kivo {

class NavigationController;
class Timer;
class ViewController;

// The kiosk inactivity timeout: one process-wide slot holding at most one
// armed one-shot timer and the screen that armed it. Arming replaces what
// was armed before. When the timer fires, the screen that armed it goes
// home; when that screen is gone by then, its navigation stack still does.
//
// Ownership: the slot owns its timer and only watches the screen and the
// navigation controller it holds.
// Threads: main thread only; the timer fires on the main thread's loop.
class KioskTimeout {
public:
    // How a stack goes home: the screen base pops it to its home screen.
    using GoHome = std::function<void(ViewController* screen, NavigationController* navigation)>;

    static KioskTimeout& shared();

    // Arms the timer for `seconds`, holding `screen` and its stack.
    void arm(ViewController* screen, NavigationController* navigation, double seconds, GoHome goHome);
    void cancel();

    bool isArmed() const;
    // The screen held while armed; null otherwise.
    ViewController* screen() const;
    // The armed interval in seconds; 0 when nothing is armed.
    double interval() const;
    // Fires the armed timer now (tests, demos).
    void fireNow();
    // How often the timeout has been armed in this process.
    quint64 armCount() const { return armCount_; }

private:
    KioskTimeout() = default;

    std::unique_ptr<Timer> timer_;
    QPointer<ViewController> screen_;
    QPointer<NavigationController> navigation_;
    GoHome goHome_;
    double seconds_ = 0;
    quint64 armCount_ = 0;
};

}  // namespace kivo
