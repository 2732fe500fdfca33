#include "platform/core/UserDefaults.h"

#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/PropertyList.h"

#include <QLocale>

namespace kivo {

const QString UserDefaults::kLanguagesKey = QStringLiteral("AppleLanguages");
const QString UserDefaults::kFileName = QStringLiteral("preferences.plist");

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::loadLocked()
{
    const QString path = Documents::filePath(kFileName);
    if (path == path_) {
        return;
    }
    path_ = path;
    values_.clear();
    if (const auto value = PropertyList::readFile(path_); value && value->typeId() == QMetaType::QVariantMap) {
        values_ = value->toMap();
    }
}

bool UserDefaults::writeLocked()
{
    if (!PropertyList::writeFileAtomically(path_, values_)) {
        qCWarning(lcPlatform, "could not write user defaults to %s", qUtf8Printable(path_));
        return false;
    }
    return true;
}

QVariant UserDefaults::objectForKey(const QString& key)
{
    QMutexLocker lock(&mutex_);
    loadLocked();
    const auto it = values_.constFind(key);
    if (it != values_.constEnd()) {
        return it.value();
    }
    if (key == kLanguagesKey) {
        return QVariant(QLocale::system().uiLanguages());
    }
    return {};
}

QString UserDefaults::stringForKey(const QString& key)
{
    const QVariant value = objectForKey(key);
    if (!value.isValid() || value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList) {
        return {};
    }
    return value.toString();
}

QStringList UserDefaults::stringListForKey(const QString& key)
{
    return objectForKey(key).toStringList();
}

bool UserDefaults::hasKey(const QString& key)
{
    QMutexLocker lock(&mutex_);
    loadLocked();
    return values_.contains(key);
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex_);
    loadLocked();
    if (!value.isValid()) {
        values_.remove(key);
    } else {
        values_.insert(key, value);
    }
    writeLocked();
}

void UserDefaults::removeObject(const QString& key)
{
    setObject(key, QVariant());
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    loadLocked();
    return writeLocked();
}

void UserDefaults::reload()
{
    QMutexLocker lock(&mutex_);
    path_.clear();
    loadLocked();
}

}  // namespace kivo
