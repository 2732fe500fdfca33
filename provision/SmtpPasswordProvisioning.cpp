#include "provision/SmtpPasswordProvisioning.h"

#include "provision/ProvisioningCommand.h"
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
    // The password is kept as typed: white space may be part of it.
    return runProvisioningCommand(input, "SMTP password: ", storePassword, "SMTP password stored");
}

}  // namespace kivo
