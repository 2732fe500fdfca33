#include "platform/core/SecretFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace kivo {

bool SecretFile::write(const QString& path, const QByteArray& secret, QString& error)
{
    // The temporary file is created under an owner-only umask, so the secret
    // is never readable by others, not even while it is being written.
    const mode_t saved = ::umask(077);
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(saved);
    if (!opened) {
        error = QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(secret) != secret.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

std::optional<QByteArray> SecretFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A secret is a short line; a bigger file is not one of ours.
    return file.read(64 * 1024);
}

}  // namespace kivo
