#pragma once

#include <QString>

#include <qrencode.h>

namespace kivo {

// libqrencode's entry points that QR codes are drawn with, read from
// "libqrencode.so.4" the first time a code is drawn (the share panel's), not
// at start-up.
//
// Ownership: the one table is the process's, made on first use and kept to
// the end, as the library it points into (see SharedLibrary).
// Threads: load() from any thread (the first call opens the library, once).
struct QrencodeLibrary {
    decltype(&::QRcode_encodeString8bit) QRcode_encodeString8bit = nullptr;
    decltype(&::QRcode_free) QRcode_free = nullptr;
    // Empty when every entry is there; else why libqrencode cannot be used.
    QString error;

    bool isLoaded() const { return error.isEmpty(); }
    // The table, loading libqrencode on the first call. When it cannot be
    // loaded, that is logged once and every entry is null.
    static const QrencodeLibrary& load();
};

}  // namespace kivo
