#include "store/DeviceManager.h"

#include "platform/core/UserDefaults.h"

#include <QMutex>

namespace kivo {

const QString DeviceManager::kDbUpdateKey = QStringLiteral("db_update");
const QString DeviceManager::kV3UpdateCompleteKey = QStringLiteral("v3_update_complete");
const QString DeviceManager::kTokenKey = QStringLiteral("kivo_token");
const QString DeviceManager::kDataUpdateKey = QStringLiteral("data.update");

namespace {
QMutex gPassMutex;
std::function<void()> gMissingImagePass;
}  // namespace

bool DeviceManager::forceDBUpdate()
{
    return !UserDefaults::standard().hasKey(kDbUpdateKey);
}

void DeviceManager::forcedDBUpdateComplete()
{
    UserDefaults::standard().setObject(kDbUpdateKey, QStringLiteral("Done"));
}

bool DeviceManager::isV3UpdateComplete()
{
    return UserDefaults::standard().hasKey(kV3UpdateCompleteKey);
}

void DeviceManager::completeV3Update()
{
    UserDefaults::standard().setObject(kV3UpdateCompleteKey, QStringLiteral("done"));
    std::function<void()> pass;
    {
        QMutexLocker lock(&gPassMutex);
        pass = gMissingImagePass;
    }
    if (pass) {
        pass();
    }
}

QString DeviceManager::getToken()
{
    return UserDefaults::standard().stringForKey(kTokenKey);
}

void DeviceManager::setMissingImagePass(std::function<void()> pass)
{
    QMutexLocker lock(&gPassMutex);
    gMissingImagePass = std::move(pass);
}

}  // namespace kivo
