#pragma once

#include <QList>

#include <cstdint>

namespace kivo {

// One draw in [0, n) from the C library's random(), by rejection sampling with
// the smallest power of two (at least 2) that covers n. The generator is never
// seeded, so every fresh start replays the same sequence of draws.
std::uint32_t randomBelow(std::uint32_t n);

// In-place Fisher–Yates shuffle drawing from randomBelow().
template <typename T>
void shuffle(QList<T>& list)
{
    auto n = static_cast<std::uint32_t>(list.size());
    if (n < 2) {
        return;
    }
    while (n > 1) {
        const std::uint32_t r = randomBelow(n);
        --n;
        list.swapItemsAt(static_cast<qsizetype>(n), static_cast<qsizetype>(r));
    }
}

}  // namespace kivo
