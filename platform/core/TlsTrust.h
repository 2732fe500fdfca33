#pragma once

#include "platform/core/CurlLibrary.h"

#include <QString>
#include <QVariantMap>

namespace kivo {

// The certificates that TLS peers (the mail server, the catalogue service,
// the image server, the analytics server) are checked against: the system's
// store, and beside it the shop's own CA certificates from the PEM file that
// `ca_file` names (an absolute path, or one in the configuration folder).
// A file that cannot be read is logged and left out; the system's store
// still applies. Verification itself is never switched off here.
//
// The file is resolved from the configuration's values by whoever owns the
// HTTP client or makes the mail settings, and handed to each transfer.
//
// Threads: any thread.
class TlsTrust {
public:
    // The extra CA file that `configuration`'s `ca_file` names, resolved;
    // empty when it is not set.
    static QString extraCaFile(const QVariantMap& configuration);
    // Gives `easy` (a handle of `curl`) the system's store plus the
    // certificates of `extraCaFile` (none when it is empty).
    static void applyTo(const CurlLibrary& curl, CURL* easy, const QString& extraCaFile);
};

}  // namespace kivo
