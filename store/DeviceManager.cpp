#include "store/DeviceManager.h"

#include "platform/core/Logging.h"
#include "platform/core/UserDefaults.h"

namespace kivo {

const QString DeviceManager::kDbUpdateKey = QStringLiteral("db_update");
const QString DeviceManager::kV3UpdateCompleteKey = QStringLiteral("v3_update_complete");
const QString DeviceManager::kTokenKey = QStringLiteral("kivo_token");
const QString DeviceManager::kDataUpdateKey = QStringLiteral("data.update");

namespace {

// Settings lost to an unreadable file are no first start: the kiosk has run
// and installed its catalogue before. The install flags are stored again, so
// that neither this start nor a later one replaces the installed (possibly
// newer) catalogue with the bundled copy.
void restoreInstallFlagsAfterLostSettings()
{
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.wasRecoveredFromUnreadableFile() ||
        (defaults.hasKey(DeviceManager::kV3UpdateCompleteKey) && defaults.hasKey(DeviceManager::kDbUpdateKey))) {
        return;
    }
    qCWarning(lcStore, "the settings were lost; the installed catalogue is kept");
    if (!defaults.hasKey(DeviceManager::kV3UpdateCompleteKey)) {
        defaults.setObject(DeviceManager::kV3UpdateCompleteKey, QStringLiteral("done"));
    }
    if (!defaults.hasKey(DeviceManager::kDbUpdateKey)) {
        defaults.setObject(DeviceManager::kDbUpdateKey, QStringLiteral("Done"));
    }
}

}  // namespace

bool DeviceManager::forceDBUpdate()
{
    restoreInstallFlagsAfterLostSettings();
    return !UserDefaults::standard().hasKey(kDbUpdateKey);
}

void DeviceManager::forcedDBUpdateComplete()
{
    UserDefaults::standard().setObject(kDbUpdateKey, QStringLiteral("Done"));
}

bool DeviceManager::isV3UpdateComplete()
{
    restoreInstallFlagsAfterLostSettings();
    return UserDefaults::standard().hasKey(kV3UpdateCompleteKey);
}

void DeviceManager::completeV3Update(const std::function<void()>& missingImagePass)
{
    UserDefaults::standard().setObject(kV3UpdateCompleteKey, QStringLiteral("done"));
    if (missingImagePass) {
        missingImagePass();
    }
}

QString DeviceManager::getToken()
{
    return UserDefaults::standard().stringForKey(kTokenKey);
}

}  // namespace kivo
