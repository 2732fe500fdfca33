#include "shell/LaunchHooks.h"

#include "platform/core/Documents.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "store/DatabaseHelper.h"
#include "sync/ImageManager.h"
#include "sync/LogManager.h"

namespace kivo {

LaunchHooks defaultLaunchHooks(HttpClient& http, std::shared_ptr<ImageManager> images,
                               const QVariantMap& configuration)
{
    LaunchHooks hooks;
    hooks.installStoreHooks = [client = &http, configuration] {
        DatabaseHelper::sharedInstance().setInstallPass(ImageManager::backgroundMissingImagePass(*client, configuration));
    };
    hooks.missingImagePass = [images = std::move(images)] { images->downloadMissingImages(); };
    hooks.checkLogFiles = [client = &http](const QVariantMap& configuration) {
        LogManager({}, configuration).checkFiles(*client);
    };
    hooks.makeTracker = [](const QString& trackingId,
                           const QVariantMap& configuration) -> std::shared_ptr<AnalyticsTracker> {
        // A configured analytics server takes the hits; else they stay in a
        // file on the kiosk.
        if (auto matomo = MatomoAnalyticsTracker::fromConfiguration(
                configuration, Documents::filePath(MatomoAnalyticsTracker::defaultQueueFileName()))) {
            return matomo;
        }
        return std::make_shared<JsonLinesAnalyticsTracker>(
            trackingId, Documents::filePath(JsonLinesAnalyticsTracker::defaultFileName()));
    };
    return hooks;
}

}  // namespace kivo
