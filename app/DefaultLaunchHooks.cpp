/*
 * Fills the launch hooks with the real image, log and tracker code. The lambdas capture nothing
 * and call into those classes only when a hook runs, so building the struct has no effect of its
 * own.
 */
#include "app/LaunchHooks.h"

#include "platform/core/Documents.h"
#include "sync/ImageManager.h"
#include "sync/LogManager.h"

namespace kivo {

LaunchHooks defaultLaunchHooks()
{
    LaunchHooks hooks;
    hooks.installStoreHooks = [] { ImageManager::installMissingImagePass(); };
    hooks.missingImagePass = [] { ImageManager::sharedInstance()->downloadMissingImages(); };
    hooks.checkLogFiles = [] { LogManager().checkFiles(); };
    hooks.makeTracker = [](const QString& trackingId) -> std::shared_ptr<AnalyticsTracker> {
        return std::make_shared<JsonLinesAnalyticsTracker>(
            trackingId, Documents::filePath(JsonLinesAnalyticsTracker::defaultFileName()));
    };
    return hooks;
}

}  // namespace kivo
