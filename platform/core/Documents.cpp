#include "platform/core/Documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

namespace kivo {

namespace {
QMutex gMutex;
QString gOverride;
}  // namespace

QString Documents::path()
{
    QString dir;
    {
        QMutexLocker lock(&gMutex);
        dir = gOverride;
    }
    if (dir.isEmpty()) {
        dir = qEnvironmentVariable("KIVO_DATA_DIR");
    }
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    if (dir.isEmpty()) {
        dir = QDir::homePath() + QStringLiteral("/.local/share/kivo");
    }
    const QString absolute = QDir(dir).absolutePath();
    if (!QFileInfo::exists(absolute)) {
        // Its parents get the usual access; the folder itself, which holds
        // the settings with the token, the day files and the analytics, is
        // the kiosk user's alone whatever the umask. A folder that already
        // exists keeps the access it was given.
        const QFileInfo info(absolute);
        QDir().mkpath(info.absolutePath());
        if (QDir().mkdir(absolute)) {
            // chmod is not filtered by the umask, as mkdir's mode is.
            ::chmod(QFile::encodeName(absolute).constData(), S_IRWXU);
        }
    }
    return absolute;
}

QString Documents::filePath(const QString& name)
{
    return QDir(path()).filePath(name);
}

void Documents::setPath(const QString& path)
{
    QMutexLocker lock(&gMutex);
    gOverride = path;
}

}  // namespace kivo
