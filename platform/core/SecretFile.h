#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivo {

// A small file holding one secret (such as the SMTP password), readable and
// writable by the kiosk's user only. Its content is never logged.
class SecretFile {
public:
    // Replaces the file atomically; the new file is owner-only from its first
    // byte. False, with `error` set (without the secret), when it cannot.
    static bool write(const QString& path, const QByteArray& secret, QString& error);
    // The content; nothing when the file is missing or unreadable.
    static std::optional<QByteArray> read(const QString& path);
};

}  // namespace kivo
