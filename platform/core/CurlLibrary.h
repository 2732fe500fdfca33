#pragma once

#include <QString>

#include <curl/curl.h>

namespace kivo {

// libcurl's entry points that the HTTP client, the mail sender and the
// analytics tracker use, read from "libcurl.so.4" the first time one of them
// needs it, so that a kiosk that transfers nothing never loads libcurl and
// the two dozen libraries it pulls in. Each entry is named after the C
// function it calls (`easy_setopt` is curl_easy_setopt).
//
// Ownership: the one table is the process's, made on first use and kept to
// the end, as the library it points into (see SharedLibrary).
// Threads: load() from any thread (the first call opens the library and
// initialises it, once); the entries as libcurl allows.
struct CurlLibrary {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_version_info) version_info = nullptr;
    // Empty when every entry is there; else why libcurl cannot be used.
    QString error;

    bool isLoaded() const { return error.isEmpty(); }
    // The table, loading libcurl and running its global set-up on the first
    // call. When it cannot be loaded, that is logged once and every entry is
    // null; callers check isLoaded() and fail the transfer with `error`.
    static const CurlLibrary& load();
};

}  // namespace kivo
