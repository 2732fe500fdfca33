/*
 * Checks that libraries opened at run time hand out working entry points and fail with an error
 * that names the culprit. The first test drives the general loader with libc, a library that is
 * there on the platform, and with names that do not exist. The second takes libcurl's ready-made
 * function table and calls through it, without any transfer.
 */
#include "platform/core/CurlLibrary.h"
#include "platform/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kivo;

TEST(SharedLibraryTest, AMissingLibraryOrEntryPointIsAnErrorThatNamesIt)
{
    using Length = decltype(&std::strlen);
    struct Case {
        const char* name;
        const char* soname;
        const char* entry;
        bool loaded;
        const char* errorNames;
    };
    // `loaded` stands for two checks, isLoaded() and a non-null pointer. In the second row
    // libc.so.6 itself opens, yet isLoaded() must be false, because one unresolved entry point
    // makes the whole library count as not loaded.
    const Case cases[] = {
        {"a library that is there, with the entry point", "libc.so.6", "strlen", true, ""},
        {"a library that is there, without the entry point", "libc.so.6", "kivo_no_such_entry", false,
         "libc.so.6 has no kivo_no_such_entry"},
        {"a library that is not installed", "libkivo-not-installed.so.0", "strlen", false,
         "libkivo-not-installed.so.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedLibrary library(c.soname);
        Length entry = nullptr;
        library.resolve(entry, c.entry);
        EXPECT_EQ(library.isLoaded(), c.loaded);
        EXPECT_EQ(entry != nullptr, c.loaded);
        EXPECT_TRUE(library.error().contains(QString::fromLatin1(c.errorNames))) << library.error().toStdString();
        if (entry != nullptr) {
            // Calling through the pointer shows that it is really strlen: four characters give 4.
            EXPECT_EQ(entry("four"), 4u);
        }
    }
}

TEST(SharedLibraryTest, LibcurlIsOpenedByItsNameWithEveryEntryPointTheKioskUses)
{
    const CurlLibrary& curl = CurlLibrary::load();
    ASSERT_TRUE(curl.isLoaded()) << curl.error.toStdString();
    // Each load() returns the same table, so callers may keep the reference.
    EXPECT_EQ(&CurlLibrary::load(), &curl);
    // The table points into the real library: it reports its own version.
    const curl_version_info_data* version = curl.version_info(CURLVERSION_NOW);
    ASSERT_NE(version, nullptr);
    EXPECT_GE(version->version_num, 0x075500u);  // 7.85.0, the oldest with every entry point used
    CURL* easy = curl.easy_init();
    ASSERT_NE(easy, nullptr);
    // Setting the URL only stores it; nothing connects to that port.
    EXPECT_EQ(curl.easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_OK);
    curl.easy_cleanup(easy);
}
