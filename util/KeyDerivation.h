#pragma once

#include <QByteArray>

namespace kivo {

// PBKDF2 with HMAC-SHA256 (RFC 8018): `bytes` bytes of key from `password`
// and `salt` after `iterations` rounds; what a staff PIN is stored as. On Qt
// Core's HMAC, so that checking a PIN needs no network library.
//
// Threads: any thread.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int bytes);

}  // namespace kivo
