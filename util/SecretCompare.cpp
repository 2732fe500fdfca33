/*
 * ORs together the XOR of each byte pair, so one differing bit anywhere leaves the result
 * non-zero.
 */
#include "util/SecretCompare.h"

namespace kivo {

bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace kivo
