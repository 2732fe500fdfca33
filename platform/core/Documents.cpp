#include "platform/core/Documents.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace kivo {

namespace {
QMutex gMutex;
QString gOverride;
// The folder last made sure of; the check is not repeated for every path.
QString gCreated;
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
    QMutexLocker lock(&gMutex);
    if (absolute != gCreated) {
        QDir().mkpath(absolute);
        gCreated = absolute;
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
