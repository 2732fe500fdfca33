#pragma once

#include <QString>

#include <cups/cups.h>

namespace kivo {

// libcups's entry points that the print queue uses, read from "libcups.so.2"
// the first time the kiosk asks the print server something, so that a kiosk
// that never prints never loads libcups and the libraries it pulls in (Avahi,
// GnuTLS, Kerberos). Each entry is named after the C function it calls.
//
// Ownership: the one table is the process's, made on first use and kept to
// the end, as the library it points into (see SharedLibrary).
// Threads: load() from any thread (the first call opens the library, once);
// the entries as libcups allows.
struct CupsLibrary {
    decltype(&::cupsGetDests2) cupsGetDests2 = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsAddOption) cupsAddOption = nullptr;
    decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
    decltype(&::cupsPrintFile2) cupsPrintFile2 = nullptr;
    decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
    decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
    decltype(&::httpAssembleURI) httpAssembleURI = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippAddStrings) ippAddStrings = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippGetCount) ippGetCount = nullptr;
    decltype(&::ippGetString) ippGetString = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippGetBoolean) ippGetBoolean = nullptr;
    decltype(&::ippGetStatusCode) ippGetStatusCode = nullptr;
    // Empty when every entry is there; else why libcups cannot be used.
    QString error;

    bool isLoaded() const { return error.isEmpty(); }
    // The table, loading libcups on the first call. When it cannot be loaded,
    // that is logged once and every entry is null; callers check isLoaded().
    static const CupsLibrary& load();
};

}  // namespace kivo
