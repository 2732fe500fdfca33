#include "provision/TokenProvisioning.h"

#include "provision/ProvisioningCommand.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "platform/core/UserDefaults.h"
#include "store/DeviceManager.h"

namespace kivo {

bool TokenProvisioning::storeToken(const QString& token, QString& error, Token which)
{
    const QString key = which == Token::Analytics ? MatomoAnalyticsTracker::kTokenKey : DeviceManager::kTokenKey;
    if (token.isEmpty()) {
        error = QStringLiteral("no token on standard input; nothing stored");
        return false;
    }
    UserDefaults& defaults = UserDefaults::standard();
    // One write: a failure is logged once by the settings and reported here.
    if (!defaults.setObject(key, token) || defaults.stringForKey(key) != token) {
        error = QStringLiteral("the token could not be written to the settings file");
        return false;
    }
    return true;
}

int TokenProvisioning::run(std::FILE* input, Token which)
{
    // A token never has white space at its ends, so the line is trimmed before it is kept.
    return runProvisioningCommand(
        input, which == Token::Analytics ? "Analytics token: " : "Catalogue-service token: ",
        [which](const QString& line, QString& error) { return storeToken(line.trimmed(), error, which); },
        "token stored");
}

}  // namespace kivo
