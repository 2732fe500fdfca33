/*
 * Reads the SMTP password from the given input and stores it as UTF-8 in the settings' password
 * file. An empty password is refused before the write, so it cannot replace a stored one. Messages
 * go to standard error; the exit code is 0 on success and 1 on failure.
 */
#include "app/SmtpPasswordProvisioning.h"

#include "app/TokenProvisioning.h"
#include "platform/core/SecretFile.h"
#include "platform/core/SmtpSender.h"

namespace kivo {

bool SmtpPasswordProvisioning::storePassword(const QString& password, QString& error)
{
    if (password.isEmpty()) {
        error = QStringLiteral("no password on standard input; nothing stored");
        return false;
    }
    return SecretFile::write(SmtpSettings::passwordFilePath(), password.toUtf8(), error);
}

int SmtpPasswordProvisioning::run(std::FILE* input)
{
    const QString password = TokenProvisioning::readSecretLine(input, "SMTP password: ");
    QString error;
    if (!storePassword(password, error)) {
        std::fprintf(stderr, "kivo: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::fputs("kivo: SMTP password stored\n", stderr);
    return 0;
}

}  // namespace kivo
