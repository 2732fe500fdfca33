#include "platform/core/MemoryPolicy.h"

// Any C library header defines __GLIBC__ where the GNU C library is used.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kivo {

void MemoryPolicy::applyForLongRun()
{
#if defined(__GLIBC__)
    // Called before any thread starts (see the header), so nothing allocates
    // while the setting changes.
    mallopt(M_ARENA_MAX, 2);  // NOLINT(concurrency-mt-unsafe)
#endif
}

}  // namespace kivo
