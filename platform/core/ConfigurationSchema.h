#pragma once

#include "platform/core/PlistLines.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kivo {

// One problem of a configuration file: where it is and what is wrong.
struct ConfigurationFinding {
    QString file;
    int line = 0;     // 0 when the file has no lines (binary, missing) or the key is absent
    QString key;      // the top-level key concerned; empty for the file as a whole
    QString message;

    // "FILE:LINE: MESSAGE", or "FILE: MESSAGE" without a line.
    QString text() const;
};

// What the kiosk knows of every key of perfume-config.plist: its type, its
// allowed values and whether a shop must set it. The one list of the keys:
// the checker, the loader's fallbacks and --check-config all read it.
//
// Threads: any thread (stateless).
class ConfigurationSchema {
public:
    // Every key the kiosk reads.
    static QStringList knownKeys();
    // The known key closest to a misspelt one; empty when none is close.
    static QString nearestKey(const QString& key);

    // Checks the dictionary read from `file`. Every problem becomes a finding
    // with the line `lines` gives for it; the keys whose values the kiosk
    // cannot use at all go into `unusable` (an unknown key is reported but
    // not among them: nothing reads it). `localizations` are the language
    // codes that have a string table.
    static QList<ConfigurationFinding> check(const QVariantMap& values, const PlistLines& lines, const QString& file,
                                             const QStringList& localizations, QSet<QString>& unusable);
    // The keys a shop must set that the merged configuration lacks, reported
    // against `file` (the overlay).
    static QList<ConfigurationFinding> checkRequired(const QVariantMap& merged, const QString& file);
};

}  // namespace kivo
