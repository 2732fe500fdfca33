/*
 * Wraps a QTimer so that the valid_ flag decides whether the callback may still run. Ticks of the
 * event loop and fire() both go through timeout(), which checks that flag and the context before
 * calling back. Once invalidate() or a one-shot run clears valid_, nothing here sets it again.
 */
#include "platform/ui/Timer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kivo {

std::unique_ptr<Timer> Timer::scheduledTimer(double seconds, Callback callback, Repeats repeats,
                                             QObject* context)
{
    return std::make_unique<Timer>(seconds, std::move(callback), repeats, context);
}

Timer::Timer(double seconds, Callback callback, Repeats repeats, QObject* context)
    : callback_(std::move(callback)), repeats_(repeats), context_(context), hasContext_(context != nullptr)
{
    // NaN and negatives become 0; plus infinity becomes 2147483.647 seconds, the longest an int of
    // milliseconds holds.
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = std::isinf(seconds) && seconds > 0 ? double(INT_MAX) / 1000.0 : 0.0;
    }
    interval_ = seconds;
    const double milliseconds = std::min(seconds * 1000.0, double(INT_MAX));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(repeats == Repeats::No);
    timer_.setInterval(int(std::lround(milliseconds)));
    connect(&timer_, &QTimer::timeout, this, &Timer::timeout);
    if (context) {
        connect(context, &QObject::destroyed, this, &Timer::invalidate);
    }
    timer_.start();
}

Timer::~Timer() = default;

void Timer::invalidate()
{
    valid_ = false;
    timer_.stop();
}

bool Timer::isValid() const
{
    return valid_;
}

double Timer::timeInterval() const
{
    return interval_;
}

Timer::Repeats Timer::repeats() const
{
    return repeats_;
}

void Timer::fire()
{
    if (!valid_) {
        return;
    }
    timer_.stop();
    QPointer<Timer> self(this);
    timeout();
    // A callback that invalidated the timer must not have it started again.
    if (self && valid_ && repeats_ == Repeats::Yes) {
        timer_.start();
    }
}

void Timer::timeout()
{
    // hasContext_ tells a destroyed context, whose QPointer reads null, from one never given.
    if (!valid_ || (hasContext_ && !context_)) {
        invalidate();
        return;
    }
    // Cleared before the callback runs, so a fire() from inside it does nothing.
    if (repeats_ == Repeats::No) {
        valid_ = false;
        timer_.stop();
    }
    // The callback may destroy this timer; nothing of it is touched after.
    Callback callback = callback_;
    if (callback) {
        callback();
    }
}

}  // namespace kivo
