#include "platform/core/SecretFile.h"

#include "platform/core/AtomicFile.h"

#include <QFile>

namespace kivo {

bool SecretFile::write(const QString& path, const QByteArray& secret, QString& error)
{
    // The atomic writer creates its temporary file owner-only, so the secret
    // is never readable by others, not even while it is being written.
    error = AtomicFile::write(path, secret, FileAccess::OwnerOnly);
    return error.isNull();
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
