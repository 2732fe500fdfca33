#include "provision/ProvisioningCommand.h"

#include "provision/TokenProvisioning.h"

namespace kivo {

int runProvisioningCommand(std::FILE* input, const char* prompt, const StoreSecret& store, const char* stored)
{
    const QString secret = TokenProvisioning::readSecretLine(input, prompt);
    QString error;
    if (!store(secret, error)) {
        std::fprintf(stderr, "kivo: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::fprintf(stderr, "kivo: %s\n", stored);
    return 0;
}

}  // namespace kivo
