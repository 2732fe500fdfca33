#pragma once

#include "platform/core/AnalyticsTracker.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace kivo {

// The pieces of other subsystems that the launch sequence starts. The program
// sets them to the real ones (defaultLaunchHooks); tests set their own to
// watch the order. An empty hook is skipped.
struct LaunchHooks {
    // Installs the store's upward hooks (the missing-picture pass that
    // installing the bundled catalogue runs: DatabaseHelper::setInstallPass).
    // Runs first, before the catalogue is opened.
    std::function<void()> installStoreHooks;
    // The shared image store's pass over missing pictures; the launch runs it
    // on a thread of its own and does not wait for it.
    std::function<void()> missingImagePass;
    // A fresh activity-log manager's checkFiles: uploads finished days to
    // the service the configuration names.
    std::function<void(const QVariantMap& configuration)> checkLogFiles;
    // The usage-analytics tracker for a tracking identifier and the
    // configuration the launch read.
    std::function<std::shared_ptr<AnalyticsTracker>(const QString& trackingId, const QVariantMap& configuration)>
        makeTracker;
};

// The kiosk's own pieces: the image store, the activity log and the JSON-lines
// tracker in the documents folder; the stores of the install's picture passes
// use `configuration`.
LaunchHooks defaultLaunchHooks(const QVariantMap& configuration);

}  // namespace kivo
