/*
 * Fills a table of function pointers by looking up each name in libcups. load() hands opened() to
 * openOnce() and returns the table that comes back, so callers share its entries and its error
 * text.
 */
#include "platform/ui/CupsLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace kivo {

namespace {

CupsLibrary opened()
{
    // This handle is local while the pointers are used long after, so they depend on the library
    // staying loaded.
    SharedLibrary library("libcups.so.2");
    CupsLibrary cups;
    // The compiler cannot check the string against the field: both must name the same function.
    library.resolve(cups.cupsGetDests2, "cupsGetDests2");
    library.resolve(cups.cupsGetNamedDest, "cupsGetNamedDest");
    library.resolve(cups.cupsFreeDests, "cupsFreeDests");
    library.resolve(cups.cupsAddOption, "cupsAddOption");
    library.resolve(cups.cupsFreeOptions, "cupsFreeOptions");
    library.resolve(cups.cupsPrintFile2, "cupsPrintFile2");
    library.resolve(cups.cupsCancelJob2, "cupsCancelJob2");
    library.resolve(cups.cupsLastErrorString, "cupsLastErrorString");
    library.resolve(cups.cupsDoRequest, "cupsDoRequest");
    library.resolve(cups.httpAssembleURI, "httpAssembleURI");
    library.resolve(cups.ippPort, "ippPort");
    library.resolve(cups.ippNewRequest, "ippNewRequest");
    library.resolve(cups.ippDelete, "ippDelete");
    library.resolve(cups.ippAddString, "ippAddString");
    library.resolve(cups.ippAddStrings, "ippAddStrings");
    library.resolve(cups.ippFindAttribute, "ippFindAttribute");
    library.resolve(cups.ippGetCount, "ippGetCount");
    library.resolve(cups.ippGetString, "ippGetString");
    library.resolve(cups.ippGetInteger, "ippGetInteger");
    library.resolve(cups.ippGetBoolean, "ippGetBoolean");
    library.resolve(cups.ippGetStatusCode, "ippGetStatusCode");
    // Comes after the last lookup, so that checked() gets the filled table.
    return library.checked(cups);
}

}  // namespace

const CupsLibrary& CupsLibrary::load()
{
    return openOnce(&opened, "Printing");
}

}  // namespace kivo
