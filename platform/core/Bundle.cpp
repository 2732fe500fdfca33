/*
 * Locates the resource folder and looks up files, language folders and interface texts in it. Text
 * lookups all end in localizedStringForKeyInLanguage(), which picks a language folder and asks a
 * cached translation table; the callers differ only in whether they pass the current language or
 * the one captured at startup. The folder override, the startup language and the table cache are
 * shared by all threads under one mutex.
 */
#include "platform/core/Bundle.h"

#include "platform/core/LanguageUtil.h"
#include "util/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTranslator>

#include <memory>

#ifndef KIVO_VERSION
#define KIVO_VERSION "0.0.0"
#endif

namespace kivo {

namespace {

// Guards the three variables below. It is not recursive, so a function holding it must not call
// another one here that locks it.
QMutex gMutex;
QString gResourcePath;
QString gStartupLanguage;
// Parsed string tables by file path. The bundle is read-only, so a parsed
// table stays valid; which table a lookup uses is decided afresh every time.
QHash<QString, std::shared_ptr<QTranslator>> gTables;

constexpr char kTableContext[] = "Localizable";
constexpr char kTableFile[] = "Localizable.qm";

std::shared_ptr<QTranslator> tableAt(const QString& path)
{
    QMutexLocker lock(&gMutex);
    auto it = gTables.find(path);
    if (it != gTables.end()) {
        return it.value();
    }
    auto table = std::make_shared<QTranslator>();
    if (!table->load(path)) {
        // A failed load is cached as null too, so a missing or broken table is tried once per path
        // and not on every lookup.
        table.reset();
    }
    gTables.insert(path, table);
    return table;
}

}  // namespace

// Only a folder set explicitly is remembered; the environment and the program's location are
// consulted again on each call.
QString Bundle::resourcePath()
{
    {
        QMutexLocker lock(&gMutex);
        if (!gResourcePath.isEmpty()) {
            return gResourcePath;
        }
    }
    const QString fromEnv = qEnvironmentVariable("KIVO_BUNDLE_DIR");
    if (!fromEnv.isEmpty()) {
        return QDir(fromEnv).absolutePath();
    }
    // applicationDirPath() needs an application object, so the working directory stands in before
    // one exists.
    const QString appDir = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                                   : QDir::currentPath();
    return InstallLayout::bundleForProgramIn(appDir);
}

void Bundle::setResourcePath(const QString& path)
{
    QMutexLocker lock(&gMutex);
    // Made absolute now, so a later change of working directory does not move the bundle. An empty
    // path brings back the default search.
    gResourcePath = path.isEmpty() ? QString() : QDir(path).absolutePath();
}

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& subdirectory)
{
    if (name.isEmpty()) {
        return {};
    }
    QDir dir(resourcePath());
    if (!subdirectory.isEmpty()) {
        dir.setPath(dir.filePath(subdirectory));
    }
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = dir.filePath(fileName);
    const QFileInfo info(path);
    // A resource name never leads out of the bundle folder.
    if (!info.isFile() || !info.absoluteFilePath().startsWith(QDir(resourcePath()).absolutePath() + QLatin1Char('/'))) {
        return {};
    }
    return info.absoluteFilePath();
}

QString Bundle::pathForLocalization(const QString& code)
{
    // The code becomes part of a folder name, so separators and ".." are refused before the path
    // is built.
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1String(".."))) {
        return {};
    }
    const QString path = QDir(resourcePath()).filePath(code + QStringLiteral(".lproj"));
    return QFileInfo(path).isDir() ? path : QString();
}

QStringList Bundle::localizations()
{
    QStringList codes;
    const auto entries = QDir(resourcePath()).entryList({QStringLiteral("*.lproj")}, QDir::Dirs, QDir::Name);
    for (const QString& entry : entries) {
        // ".lproj" has six characters: "de.lproj" gives "de".
        codes.append(entry.chopped(6));
    }
    return codes;
}

QString Bundle::versionString()
{
    return QStringLiteral(KIVO_VERSION);
}

QString Bundle::buildVersion()
{
    const QStringList parts = versionString().split(QLatin1Char('.'));
    // The last dotted part: "1.4.27" gives "27".
    return parts.value(parts.size() - 1, QStringLiteral("0"));
}

QString Bundle::localizedStringForKeyInLanguage(const QString& key, const QString& code)
{
    QString folder = pathForLocalization(code);
    if (folder.isEmpty()) {
        // English replaces a missing language folder, not a missing entry: if "de.lproj" exists
        // but its table lacks the key, the result is the key itself.
        folder = pathForLocalization(QStringLiteral("en"));
    }
    if (folder.isEmpty()) {
        return key;
    }
    const auto table = tableAt(QDir(folder).filePath(QLatin1String(kTableFile)));
    if (!table) {
        return key;
    }
    const QString text = table->translate(kTableContext, key.toUtf8().constData());
    // An entry with empty text counts as missing, so the screen shows the key and not a blank.
    return text.isNull() || (text.isEmpty() && !key.isEmpty()) ? key : text;
}

QString Bundle::runTimeLocalizedStringForKey(const QString& key, const QString& /*value*/, const QString& /*table*/)
{
    return localizedStringForKeyInLanguage(key, LanguageUtil::userLanguage());
}

void Bundle::captureStartupLanguage()
{
    // Read before locking, so that no code outside this class runs while the mutex is held.
    const QString code = LanguageUtil::userLanguage();
    QMutexLocker lock(&gMutex);
    gStartupLanguage = code;
}

QString Bundle::localizedStringForKey(const QString& key)
{
    QString code;
    {
        QMutexLocker lock(&gMutex);
        code = gStartupLanguage;
    }
    // The lock above is released by now because captureStartupLanguage() takes it itself; holding
    // it here would deadlock. If the captured code is empty, the lookup falls back to English.
    if (code.isEmpty()) {
        captureStartupLanguage();
        QMutexLocker lock(&gMutex);
        code = gStartupLanguage;
    }
    return localizedStringForKeyInLanguage(key, code);
}

}  // namespace kivo
