/*
 * Finds the resource bundle and the configuration folder, from build-time defaults, the disk and
 * the environment.
 */
#include "util/InstallLayout.h"

#include <QDir>
#include <QFileInfo>

#ifndef KIVO_BUNDLE_FROM_BIN
#define KIVO_BUNDLE_FROM_BIN "../share/kivo"
#endif
#ifndef KIVO_CONFIG_DIR
#define KIVO_CONFIG_DIR "/etc/kivo"
#endif

namespace kivo {

QString InstallLayout::bundleForProgramIn(const QString& programDir)
{
    const QDir dir(programDir);
    const QString beside = dir.filePath(QStringLiteral("resources"));
    if (QFileInfo(beside).isDir()) {
        return beside;
    }
    // For a program in /usr/bin the default gives /usr/share/kivo; cleanPath resolves the "..".
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral(KIVO_BUNDLE_FROM_BIN)));
    if (QFileInfo(installed).isDir()) {
        return installed;
    }
    return beside;
}

QString InstallLayout::configurationDirectory()
{
    const QString fromEnv = qEnvironmentVariable("KIVO_CONFIG_DIR");
    // A variable set to an empty string counts as unset.
    return fromEnv.isEmpty() ? QStringLiteral(KIVO_CONFIG_DIR) : fromEnv;
}

}  // namespace kivo
