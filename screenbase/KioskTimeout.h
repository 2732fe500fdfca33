#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kivo {

class NavigationController;
class Timer;
class TimeoutPrompt;
class ViewController;

// The kiosk inactivity timeout: one slot, held by the kiosk's services,
// holding at most one armed one-shot timer and the screen that armed it. Arming replaces what
// was armed before. When the timer fires, the screen that armed it goes
// home; when that screen is gone by then, its navigation stack still does.
//
// The armed time is the screen's seconds times the slot's factor (1; more
// in accessible mode). When that is longer than the prompt's countdown, a
// TimeoutPrompt opens that many seconds before the timer fires; its "more
// time" re-arms the slot as the screen last armed it. Re-arming, cancelling
// and firing close the prompt without a trace.
//
// When the timer has gone home (the customer has left) the slot emits
// expired().
//
// Ownership: the slot owns its timers and its prompt and only watches the
// screen and the navigation controller it holds.
// Threads: main thread only; the timer fires on the main thread's loop.
class KioskTimeout : public QObject {
    Q_OBJECT
public:
    // How a stack goes home: the screen base pops it to its home screen.
    using GoHome = std::function<void(ViewController* screen, NavigationController* navigation)>;

    KioskTimeout();
    ~KioskTimeout() override;
    KioskTimeout(const KioskTimeout&) = delete;
    KioskTimeout& operator=(const KioskTimeout&) = delete;

    // Arms the timer for `seconds` times the factor, holding `screen` and
    // its stack.
    void arm(ViewController* screen, NavigationController* navigation, double seconds, GoHome goHome);
    // Arms again as last armed (the prompt's "more time"); nothing when
    // nothing was armed.
    void rearm();
    void cancel();

    // What the armed seconds are multiplied by; 1 unless accessible mode
    // asks for more time. A change re-arms what is armed.
    void setFactor(double factor);
    double factor() const { return factor_; }

    bool isArmed() const;
    // The screen held while armed; null otherwise.
    ViewController* screen() const;
    // The armed interval in seconds; 0 when nothing is armed.
    double interval() const;
    // Seconds from arming to the prompt; 0 when no prompt is due.
    double promptDelay() const;
    // Fires the armed timer now (tests, demos).
    void fireNow();
    // Opens the prompt now, as if its time had come (tests, demos).
    void promptNow();
    // The prompt before the timer goes home.
    TimeoutPrompt& prompt() { return *prompt_; }
    // How often this timeout has been armed.
    quint64 armCount() const { return armCount_; }

signals:
    // The timer has gone home: the customer has left.
    void expired();

private:
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<Timer> promptTimer_;
    std::unique_ptr<TimeoutPrompt> prompt_;
    double factor_ = 1;
    double promptDelay_ = 0;
    double total_ = 0;
    QPointer<ViewController> screen_;
    QPointer<NavigationController> navigation_;
    GoHome goHome_;
    double seconds_ = 0;
    quint64 armCount_ = 0;
};

}  // namespace kivo
