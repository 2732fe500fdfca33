#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace kivo {

// A timer on the main thread's event loop: one-shot (the kiosk timeout) or
// repeating (the wheel's glide every 0.01 seconds). It starts when made and
// runs its callback after the interval; a one-shot timer is no longer valid
// once it has fired. invalidate() stops it for good. When the optional
// context object is destroyed the timer invalidates itself, so a callback
// never runs for a screen that is gone.
//
// Threads: made and used on the main thread only.
//
// Ownership: the creator owns the timer; destroying it invalidates it. The
// callback may destroy the timer that runs it.
class Timer : public QObject {
    Q_OBJECT
public:
    enum class Repeats { No, Yes };
    using Callback = std::function<void()>;

    // A started timer. Negative or not-a-number intervals count as zero.
    static std::unique_ptr<Timer> scheduledTimer(double seconds, Callback callback,
                                                 Repeats repeats = Repeats::No,
                                                 QObject* context = nullptr);

    Timer(double seconds, Callback callback, Repeats repeats = Repeats::No, QObject* context = nullptr);
    ~Timer() override;

    void invalidate();
    bool isValid() const;

    double timeInterval() const;
    Repeats repeats() const;

    // Runs the callback now, as if the interval had passed; a one-shot timer
    // is then no longer valid. Does nothing on an invalid timer.
    void fire();

private:
    void timeout();

    QTimer timer_;
    Callback callback_;
    Repeats repeats_;
    double interval_;
    QPointer<QObject> context_;
    bool hasContext_ = false;
    bool valid_ = true;
};

}  // namespace kivo
