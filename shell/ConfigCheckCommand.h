#pragma once

#include <cstdio>

namespace kivo {

// `kivo --check-config`: reads the bundle's configuration and the retailer's
// overlay exactly as the kiosk does at start-up and prints every problem,
// one "FILE:LINE: message" line each, then a summary line.
//
// Threads: the main thread, before any kiosk runs in the process.
class ConfigCheckCommand {
public:
    // Returns the exit status: 0 when the configuration is clean, 1 otherwise.
    static int run(std::FILE* out);
};

}  // namespace kivo
