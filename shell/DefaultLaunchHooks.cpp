/*
 * Fills the launch hooks with the kiosk's own store, picture, log and analytics services. Building
 * them starts no work: each hook is a closure that acts when the launch calls it.
 */
#include "shell/LaunchHooks.h"

#include "platform/core/Documents.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "store/DatabaseHelper.h"
#include "sync/ImageManager.h"
#include "sync/LogManager.h"

namespace kivo {

LaunchHooks defaultLaunchHooks(const QVariantMap& configuration)
{
    LaunchHooks hooks;
    // Captured by value because the hook runs after this function has returned, when the caller's
    // map may be gone.
    hooks.installStoreHooks = [configuration] {
        DatabaseHelper::sharedInstance().setInstallPass(ImageManager::backgroundMissingImagePass(configuration));
    };
    // The app delegate runs this on a low-priority thread of its own, not on the main thread.
    hooks.missingImagePass = [] { ImageManager::sharedInstance()->downloadMissingImages(); };
    hooks.checkLogFiles = [](const QVariantMap& configuration) { LogManager({}, configuration).checkFiles(); };
    hooks.makeTracker = [](const QString& trackingId,
                           const QVariantMap& configuration) -> std::shared_ptr<AnalyticsTracker> {
        // A configured analytics server takes the hits; else they stay in a
        // file on the kiosk.
        if (auto matomo = MatomoAnalyticsTracker::fromConfiguration(
                configuration, Documents::filePath(MatomoAnalyticsTracker::defaultQueueFileName()))) {
            return matomo;
        }
        // Only this branch uses trackingId.
        return std::make_shared<JsonLinesAnalyticsTracker>(
            trackingId, Documents::filePath(JsonLinesAnalyticsTracker::defaultFileName()));
    };
    return hooks;
}

}  // namespace kivo
