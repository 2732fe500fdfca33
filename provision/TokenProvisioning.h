#pragma once

#include <QString>

#include <cstdio>

namespace kivo {

// Staff provisioning of the catalogue-service token: `kivo --set-token` reads
// it from standard input and stores it under "kivo_token" in the user
// defaults, whose file only the kiosk's user can read. The token is never
// echoed, printed or logged. `kivo --set-analytics-token` does the same for
// the analytics server's token ("analytics_token").
class TokenProvisioning {
public:
    enum class Token { CatalogueService, Analytics };

    // Stores a non-empty token and writes the user defaults at once; false,
    // with `error` set, when the token is empty or cannot be stored.
    static bool storeToken(const QString& token, QString& error, Token which = Token::CatalogueService);
    // The whole command: reads, stores, reports to standard error; returns
    // the process exit status.
    static int run(std::FILE* input, Token which = Token::CatalogueService);
};

}  // namespace kivo
