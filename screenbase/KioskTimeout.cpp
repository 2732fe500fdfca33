/*
 * Runs the inactivity countdown on two one-shot timers that arm() starts together: one opens the
 * prompt, the later one goes home and then reports expiry. Arming, cancelling and expiry each drop
 * the prompt timer and close the prompt, so neither lingers from an earlier countdown. The
 * arguments of the last arm() are kept so that the prompt's signal or a new factor can start the
 * same countdown again.
 */
#include "screenbase/KioskTimeout.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ViewController.h"
#include "screenbase/TimeoutPrompt.h"

namespace kivo {

KioskTimeout::KioskTimeout() : prompt_(std::make_unique<TimeoutPrompt>())
{
    connect(prompt_.get(), &TimeoutPrompt::continued, this, &KioskTimeout::rearm);
}

KioskTimeout::~KioskTimeout() = default;

void KioskTimeout::arm(ViewController* screen, NavigationController* navigation, double seconds, GoHome goHome)
{
    if (timer_) {
        timer_->invalidate();
    }
    promptTimer_.reset();
    prompt_->close();
    screen_ = screen;
    navigation_ = navigation;
    goHome_ = std::move(goHome);
    seconds_ = seconds;
    ++armCount_;
    // With 60 seconds and a factor of 2 the total is 120, and the prompt is due at 120 minus
    // kSeconds. A total no longer than kSeconds gets no prompt.
    const double total = seconds * factor_;
    total_ = total;
    timer_ = Timer::scheduledTimer(total, [this] {
        promptTimer_.reset();
        prompt_->close();
        if (goHome_) {
            goHome_(screen_.data(), navigation_.data());
        }
        emit expired();
    });
    promptDelay_ = total > TimeoutPrompt::kSeconds ? total - TimeoutPrompt::kSeconds : 0;
    if (promptDelay_ > 0) {
        promptTimer_ = Timer::scheduledTimer(promptDelay_, [this] { promptNow(); });
    }
}

void KioskTimeout::rearm()
{
    if (!goHome_) {
        return;
    }
    GoHome goHome = goHome_;
    // Passes the unscaled seconds_, since arm() applies the factor itself.
    arm(screen_.data(), navigation_.data(), seconds_, std::move(goHome));
}

void KioskTimeout::setFactor(double factor)
{
    // Zero, a negative number and NaN fail this comparison and count as 1.
    const double wanted = factor > 0 ? factor : 1;
    if (wanted == factor_) {
        return;
    }
    factor_ = wanted;
    // The screen's time runs again at the new length.
    if (isArmed()) {
        rearm();
    }
}

void KioskTimeout::cancel()
{
    if (timer_) {
        timer_->invalidate();
    }
    timer_.reset();
    promptTimer_.reset();
    promptDelay_ = 0;
    if (prompt_) {
        prompt_->close();
    }
    screen_.clear();
    navigation_.clear();
    // Without goHome_ a later rearm() does nothing.
    goHome_ = {};
}

bool KioskTimeout::isArmed() const
{
    return timer_ && timer_->isValid();
}

ViewController* KioskTimeout::screen() const
{
    return isArmed() ? screen_.data() : nullptr;
}

double KioskTimeout::interval() const
{
    return isArmed() ? total_ : 0;
}

double KioskTimeout::promptDelay() const
{
    return isArmed() ? promptDelay_ : 0;
}

void KioskTimeout::promptNow()
{
    if (!isArmed() || prompt_->isOpen()) {
        return;
    }
    prompt_->open(TimeoutPrompt::kSeconds);
}

void KioskTimeout::fireNow()
{
    if (timer_) {
        timer_->fire();
    }
}

}  // namespace kivo
