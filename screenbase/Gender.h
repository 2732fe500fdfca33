#pragma once

// What a fragrance's gender id means to the screens: the catalogue stores 1
// for women, 2 for men and anything else (3 in the sample catalogue)
// for shared fragrances. The tile's icon, the details page's scent button,
// the other side's fragrances that button opens (otherGenderId) and whether
// the recommendations follow the fragrance's own gender (isGendered) all
// choose through byGender, so the ids are read in one place.
//
// Threads: plain functions, callable from any thread.

#include <QtGlobal>

namespace kivo {

template <typename T>
T byGender(qint64 genderId, T women, T men, T shared)
{
    if (genderId == 1) {
        return women;
    }
    if (genderId == 2) {
        return men;
    }
    return shared;
}

// Whether the fragrance is for women or for men rather than shared.
inline bool isGendered(qint64 genderId)
{
    return byGender(genderId, true, true, false);
}

// The gender id of the other side (2 for 1, 1 for 2), or 0 for a shared fragrance.
inline qint64 otherGenderId(qint64 genderId)
{
    return byGender<qint64>(genderId, 2, 1, 0);
}

}  // namespace kivo
