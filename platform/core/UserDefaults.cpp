/*
 * Keeps a dictionary in memory and mirrors it to a property list file. Public calls take the
 * mutex, directly or through another public call, and then run loadLocked(), which reads the file
 * when the documents path has changed. Changes go through setObject() to writeLocked(), and
 * `unsaved_` remembers a failed write so that a later call tries again. Methods ending in "Locked"
 * expect the mutex to be held.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/PropertyList.h"

#include <QFileInfo>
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
    // Makes the load cheap to repeat on every call: the file is read again only when the path
    // differs from the one loaded.
    if (path == path_) {
        return;
    }
    path_ = path;
    values_.clear();
    recovered_ = false;
    unsaved_ = false;
    if (!QFileInfo::exists(path_)) {
        return;
    }
    if (const auto value = PropertyList::readFile(path_); value && value->typeId() == QMetaType::QVariantMap) {
        values_ = value->toMap();
        return;
    }
    // Writing the next change over it would lose whatever it still holds.
    recovered_ = true;
    const QString aside = AtomicFile::moveAside(path_);
    if (aside.isNull()) {
        qCWarning(lcPlatform, "the settings file %s cannot be read and could not be moved aside",
                  qUtf8Printable(path_));
    } else {
        qCWarning(lcPlatform, "the settings file %s cannot be read; moved aside as %s", qUtf8Printable(path_),
                  qUtf8Printable(QFileInfo(aside).fileName()));
    }
}

bool UserDefaults::writeLocked()
{
    QString reason;
    if (!PropertyList::writeFileAtomically(path_, values_, FileAccess::OwnerOnly, &reason)) {
        qCWarning(lcPlatform, "could not write the settings: %s", qUtf8Printable(reason));
        // The values stay as changed in memory; this flag stops the next identical setObject()
        // from being skipped as already stored.
        unsaved_ = true;
        return false;
    }
    unsaved_ = false;
    return true;
}

bool UserDefaults::fileIsCurrentLocked() const
{
    // A file that was deleted meanwhile also counts as not current, so the next store or
    // synchronize() writes it again.
    return !unsaved_ && QFileInfo::exists(path_);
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
    // No lock here: objectForKey() takes the mutex, which is not recursive, so locking twice would
    // deadlock.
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
    // Looks at stored values alone: for an unstored kLanguagesKey this is false although
    // objectForKey() returns the system's list.
    return values_.contains(key);
}

bool UserDefaults::setObject(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex_);
    loadLocked();
    // Storing what is already stored writes nothing: every start stores its
    // flags again, and each write costs two disk syncs.
    const auto it = values_.constFind(key);
    // An invalid value means removal, so it counts as the same when the key is already absent.
    // Even then a missing file is written: removing an unknown key on a first start creates a file
    // with an empty dictionary.
    const bool same = value.isValid() ? (it != values_.constEnd() && it.value() == value) : it == values_.constEnd();
    if (same && fileIsCurrentLocked()) {
        return true;
    }
    if (!value.isValid()) {
        values_.remove(key);
    } else {
        values_.insert(key, value);
    }
    return writeLocked();
}

bool UserDefaults::removeObject(const QString& key)
{
    return setObject(key, QVariant());
}

bool UserDefaults::wasRecoveredFromUnreadableFile()
{
    QMutexLocker lock(&mutex_);
    loadLocked();
    return recovered_;
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    loadLocked();
    return fileIsCurrentLocked() || writeLocked();
}

void UserDefaults::reload()
{
    QMutexLocker lock(&mutex_);
    // An empty path no longer matches the current one, so loadLocked() reads the file again.
    // Values that a failed write left in memory are dropped.
    path_.clear();
    loadLocked();
}

}  // namespace kivo
