#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// The application bundle: the read-only resource folder installed beside the
// program ("resources"), holding the configuration, the bundled catalogue, the
// string tables in language folders ("en.lproj", ...) and the pictures.
// Resolved as: the folder set with setResourcePath() (the --bundle option),
// else the KIVO_BUNDLE_DIR environment variable, else "resources" beside the
// program, else the installed share folder (InstallLayout).
class Bundle {
public:
    static QString resourcePath();
    static void setResourcePath(const QString& path);

    // Path of the resource "name.type" (type may be empty when name carries its
    // extension), optionally in a sub-folder; a null string when absent.
    static QString pathForResource(const QString& name, const QString& type,
                                   const QString& subdirectory = {});
    // The language folder "code.lproj"; a null string when the bundle has none.
    static QString pathForLocalization(const QString& code);
    // The codes of the bundle's language folders.
    static QStringList localizations();

    // The marketing version ("1.0.0") and the build number.
    static QString versionString();
    static QString buildVersion();

    // The interface text for `key` in the current language (LanguageUtil),
    // resolved afresh on every call: the language's folder, else the English
    // one; the key itself when the table lacks it. `value` and `table` are
    // accepted for the callers' sake and ignored.
    static QString runTimeLocalizedStringForKey(const QString& key, const QString& value = {},
                                                const QString& table = {});

    // The platform's standard lookup: the same tables, in the language that was
    // stored when the process started (captured by the first call, or by
    // captureStartupLanguage() at launch).
    static QString localizedStringForKey(const QString& key);
    static void captureStartupLanguage();

    // The text for `key` in the folder of `code`, with the English and key
    // fallbacks.
    static QString localizedStringForKeyInLanguage(const QString& key, const QString& code);
};

}  // namespace kivo
