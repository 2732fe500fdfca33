/*
 * Resolves the libqrencode functions by name into one table, which openOnce() builds through
 * opened() and load() hands out by reference to its callers.
 */
#include "platform/ui/QrencodeLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace kivo {

namespace {

QrencodeLibrary opened()
{
    SharedLibrary library("libqrencode.so.4");
    QrencodeLibrary qrencode;
    library.resolve(qrencode.QRcode_encodeString8bit, "QRcode_encodeString8bit");
    library.resolve(qrencode.QRcode_free, "QRcode_free");
    return library.checked(qrencode);
}

}  // namespace

const QrencodeLibrary& QrencodeLibrary::load()
{
    return openOnce(&opened, "QR codes");
}

}  // namespace kivo
