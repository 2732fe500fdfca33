#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace kivo {

// The application's persistent user defaults: a dictionary kept as an XML
// property list ("preferences.plist") in the documents folder. Every change is
// written to storage at once, atomically, unless it stores what is already
// stored; synchronize() writes what a failed write left only in memory, or the
// file when there is none yet.
// Threads: any thread may read and write.
//
// A change that cannot be written (a full disk) stays in memory for this
// process and is logged; the file keeps its last complete content. A file
// that exists but cannot be read as a dictionary is moved aside as
// "preferences.plist.unreadable" and logged, never taken for a first start
// in silence: wasRecoveredFromUnreadableFile() tells the install flags so.
//
// The language key "AppleLanguages", when never stored, reads as the system's
// own preferred-language list (entries such as "en-GB"), as the tablet
// platform fills it.
//
// Ownership: one shared instance per documents folder; standard() returns the
// instance for the current documents folder.
class UserDefaults {
public:
    static UserDefaults& standard();

    QVariant objectForKey(const QString& key);
    QString stringForKey(const QString& key);
    QStringList stringListForKey(const QString& key);
    bool hasKey(const QString& key);
    // Both return false when the change could not be written to the file.
    bool setObject(const QString& key, const QVariant& value);
    bool removeObject(const QString& key);
    bool synchronize();

    // True when the file of the current documents folder existed but could
    // not be read and was moved aside, so the values were lost rather than
    // never stored.
    bool wasRecoveredFromUnreadableFile();

    // Re-reads the file of the current documents folder; for tests and for a
    // change of --data-dir before launch.
    void reload();

    static const QString kLanguagesKey;  // "AppleLanguages"
    static const QString kFileName;      // "preferences.plist"

private:
    UserDefaults() = default;
    void loadLocked();
    bool writeLocked();
    // The file holds every value in memory: nothing failed to be written.
    bool fileIsCurrentLocked() const;

    QMutex mutex_;
    QString path_;
    QVariantMap values_;
    bool recovered_ = false;
    bool unsaved_ = false;
};

}  // namespace kivo
