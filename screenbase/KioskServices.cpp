#include "screenbase/KioskServices.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/ui/Window.h"
#include "sync/ImageManager.h"

namespace kivo {

KioskServices::KioskServices(Parts parts)
    : storyboard_(parts.storyboard),
      tracker_(parts.tracker ? std::move(parts.tracker) : AnalyticsTracker::dropping()),
      images_(parts.images ? std::move(parts.images) : ImageManager::create(parts.configuration)),
      configuration_{std::move(parts.configuration), {}, Configuration::Overlay::None, {}, {}},
      clock_(std::move(parts.clock)),
      screenSize_(Window::kCanvasWidth, Window::kCanvasHeight)
{
}

KioskServices::~KioskServices() = default;

void KioskServices::setTracker(std::shared_ptr<AnalyticsTracker> tracker)
{
    tracker_ = tracker ? std::move(tracker) : AnalyticsTracker::dropping();
}

QDateTime KioskServices::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

}  // namespace kivo
