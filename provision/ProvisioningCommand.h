#pragma once

#include <QString>

#include <cstdio>
#include <functional>

namespace kivo {

// The first line of `input` without its line end, as typed (at most 4096
// bytes): at a terminal `prompt` is shown and echo is off while it reads.
// Shared by every secret staff provision.
QString readSecretLine(std::FILE* input, const char* prompt);

// Keeps a secret the staff typed; false, with `error` set, when it is refused
// or cannot be kept.
using StoreSecret = std::function<bool(const QString& secret, QString& error)>;

// The frame of a staff provisioning command such as `kivo --set-staff-pin`:
// reads one line from `input` with readSecretLine()
// (`prompt` and echo off at a terminal), hands it to `store`, and reports to
// standard error, "kivo: <error>" on a refusal and "kivo: <stored>" once it is
// kept. Returns the process exit status.
int runProvisioningCommand(std::FILE* input, const char* prompt, const StoreSecret& store, const char* stored);

}  // namespace kivo
