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
    mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace kivo
