#pragma once

#include <csignal>

namespace kivo::tools {

// Blocks SIGTERM and SIGINT on the calling thread, and so on every thread it
// starts afterwards, and returns the set: a server program calls it first
// thing and then waits for the set with sigwait() on one thread of its choice.
sigset_t blockStopSignals();

}  // namespace kivo::tools
