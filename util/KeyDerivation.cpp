/*
 * Derives a key of the requested length from a password and salt with PBKDF2 over HMAC-SHA-256.
 */
#include "util/KeyDerivation.h"

#include <QMessageAuthenticationCode>

namespace kivo {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int bytes)
{
    QByteArray key;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Blocks count from 1 and give 32 bytes each: for 40 bytes two blocks make 64, cut to 40
    // below.
    for (quint32 block = 1; key.size() < bytes; ++block) {
        // U1 = HMAC(password, salt || INT(block)); Ui = HMAC(password, Ui-1);
        // the block is U1 ^ U2 ^ ... ^ Uc.
        const char index[4] = {static_cast<char>(block >> 24), static_cast<char>(block >> 16),
                               static_cast<char>(block >> 8), static_cast<char>(block)};
        // Clears the message but keeps the password as key.
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because U1 is already in t.
        for (int round = 1; round < iterations; ++round) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype i = 0; i < t.size(); ++i) {
                t[i] = static_cast<char>(t[i] ^ u[i]);
            }
        }
        key += t;
    }
    key.truncate(bytes);
    return key;
}

}  // namespace kivo
