#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include "platform/core/HttpClient.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    kivo::test::keepHostConfigurationOut();
    QCoreApplication app(argc, argv);
    // The test program's HTTP client ends before the application object.
    kivo::HttpClient http;
    kivo::HttpClient::setShared(&http);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    http.shutdown();
    kivo::HttpClient::setShared(nullptr);
    return status;
}
