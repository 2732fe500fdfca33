/*
 * Rejects draws outside the range rather than folding them back: for n = 5, m is 8 and 5 to 7 are
 * redrawn.
 */
#include "util/Shuffle.h"

#include <cstdlib>

namespace kivo {

std::uint32_t randomBelow(std::uint32_t n)
{
    std::uint32_t m = 1;
    while (m < n || m < 2) {
        m <<= 1U;
    }
    std::uint32_t r = 0;
    do {
        r = static_cast<std::uint32_t>(static_cast<unsigned long>(::random()) % m);
    } while (r >= n);
    return r;
}

}  // namespace kivo
