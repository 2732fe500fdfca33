#pragma once

#include <QString>

#include <cstdio>

namespace kivo {

// Staff provisioning of the mail account's password: `kivo
// --set-smtp-password` reads it from standard input (its first line, as
// typed; echo off at a terminal) and keeps it in an owner-only file of the
// documents folder, where the mail sender finds it. The password is never
// echoed, printed or logged.
class SmtpPasswordProvisioning {
public:
    // Stores a non-empty password; false, with `error` set, otherwise.
    static bool storePassword(const QString& password, QString& error);
    // The whole command; returns the process exit status.
    static int run(std::FILE* input);
};

}  // namespace kivo
