/*
 * Adds SIGTERM and SIGINT to the calling thread's signal mask, keeping signals blocked earlier,
 * and returns both.
 */
#include "tools/common/StopSignals.h"

#include <pthread.h>

namespace kivo::tools {

sigset_t blockStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

}  // namespace kivo::tools
