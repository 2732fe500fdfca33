#pragma once

#include "platform/core/CurlLibrary.h"

#include <QString>

namespace kivo {

// The certificates that TLS peers (the mail server, the catalogue service,
// the image server, the analytics server) are checked against: the system's
// store, and beside it the shop's own CA certificates from the PEM file that
// `ca_file` names (an absolute path, or one in the configuration folder).
// A file that cannot be read is logged and left out; the system's store
// still applies. Verification itself is never switched off here.
//
// Threads: any thread; the configuration is read at the moment of use.
class TlsTrust {
public:
    // The extra CA file, resolved; empty when `ca_file` is not set.
    static QString extraCaFile();
    // Gives `easy` (a handle of `curl`) the system's store plus the extra
    // certificates.
    static void applyTo(const CurlLibrary& curl, CURL* easy);
};

}  // namespace kivo
