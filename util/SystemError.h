#pragma once

#include <QString>

namespace kivo {

// The system's text for an errno value ("No such file or directory"), in the
// process's language. Unlike std::strerror it shares no buffer, so threads
// that report failures at the same time each get their own text.
//
// Threads: any thread.
QString systemErrorText(int code);

}  // namespace kivo
