/*
 * Opens libcurl at run time and fills a table of function pointers, so the program can start
 * without the library. load() passes opened() to openOnce() and returns the resulting table by
 * reference.
 */
#include "platform/core/CurlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace kivo {

namespace {

CurlLibrary opened()
{
    SharedLibrary library("libcurl.so.4");
    CurlLibrary curl;
    // Kept out of the table, as the global set-up is run only here.
    decltype(&curl_global_init) globalInit = nullptr;
    library.resolve(globalInit, "curl_global_init");
    library.resolve(curl.easy_init, "curl_easy_init");
    library.resolve(curl.easy_cleanup, "curl_easy_cleanup");
    library.resolve(curl.easy_setopt, "curl_easy_setopt");
    library.resolve(curl.easy_getinfo, "curl_easy_getinfo");
    library.resolve(curl.easy_perform, "curl_easy_perform");
    library.resolve(curl.easy_strerror, "curl_easy_strerror");
    library.resolve(curl.multi_init, "curl_multi_init");
    library.resolve(curl.multi_cleanup, "curl_multi_cleanup");
    library.resolve(curl.multi_add_handle, "curl_multi_add_handle");
    library.resolve(curl.multi_remove_handle, "curl_multi_remove_handle");
    library.resolve(curl.multi_perform, "curl_multi_perform");
    library.resolve(curl.multi_info_read, "curl_multi_info_read");
    library.resolve(curl.multi_poll, "curl_multi_poll");
    library.resolve(curl.multi_wakeup, "curl_multi_wakeup");
    library.resolve(curl.multi_strerror, "curl_multi_strerror");
    library.resolve(curl.slist_append, "curl_slist_append");
    library.resolve(curl.slist_free_all, "curl_slist_free_all");
    library.resolve(curl.version_info, "curl_version_info");
    // The loaded test must come first, since globalInit may still be null without the library. The
    // set-up belongs here, before any caller can get hold of an entry.
    if (library.isLoaded() && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        // A fresh table, so that no resolved entry is handed out beside the error.
        CurlLibrary none;
        none.error = QStringLiteral("libcurl could not be initialised");
        return none;
    }
    return library.checked(curl);
}

}  // namespace

const CurlLibrary& CurlLibrary::load()
{
    return openOnce(&opened, "HTTP transfers, mail and analytics");
}

}  // namespace kivo
