#include "platform/core/MemoryPolicy.h"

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
