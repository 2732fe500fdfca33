#pragma once

#include <QByteArray>

namespace kivo {

// Whether two secrets (a token, a PIN's hash) are the same. Compares every
// byte without stopping at the first difference, so the time taken does not
// tell how much of a guess was right.
bool sameSecret(const QByteArray& a, const QByteArray& b);

}  // namespace kivo
