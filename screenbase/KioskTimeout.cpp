#include "screenbase/KioskTimeout.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ViewController.h"

namespace kivo {

KioskTimeout& KioskTimeout::shared()
{
    static KioskTimeout slot;
    return slot;
}

void KioskTimeout::arm(ViewController* screen, NavigationController* navigation, double seconds, GoHome goHome)
{
    if (timer_) {
        timer_->invalidate();
    }
    screen_ = screen;
    navigation_ = navigation;
    seconds_ = seconds;
    goHome_ = std::move(goHome);
    ++armCount_;
    timer_ = Timer::scheduledTimer(seconds, [this] {
        if (goHome_) {
            goHome_(screen_.data(), navigation_.data());
        }
    });
}

void KioskTimeout::cancel()
{
    if (timer_) {
        timer_->invalidate();
    }
    timer_.reset();
    screen_.clear();
    navigation_.clear();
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
    return isArmed() ? seconds_ : 0;
}

void KioskTimeout::fireNow()
{
    if (timer_) {
        timer_->fire();
    }
}

}  // namespace kivo
