/*
 * Tests the service from the outside: each test starts the program as a separate process with its
 * own options, then judges it by its HTTP answers, its exit code, its error output or the rows in
 * its store file. The port is chosen at start, so the HTTP tests first assert isListening() and
 * then build their client from url(). Files to be served are written to the scratch folder before
 * the process starts.
 */
#include "tests/sync/SyncTestSupport.h"
#include "tools/catalogue/sample/SampleCatalogue.h"

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <thread>

namespace kivo::test {
namespace {

const QString kToken = QStringLiteral("kiosk-7f3a");

class ServiceTest : public SyncEnvironment {
protected:
    // The same path goes to the service as --store and to queryValue(), which is how a test sees
    // what was kept.
    QString storeFile() const { return scratch_.filePath(QStringLiteral("store.sqlite")); }

    // The limits turn a service that hangs into a failed request. httplib then gives an empty
    // result, so the tests assert the result before they read its status.
    static httplib::Client clientFor(const ServiceProcess& service)
    {
        httplib::Client client(service.url().toStdString());
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        return client;
    }
};

TEST_F(ServiceTest, TheInterfaceAnswers401WithoutAnAcceptedToken)
{
    // The catalogue is needed for the 200 cases: both GET paths must have something to answer with
    // once the token is accepted.
    ServiceProcess service({"--token", kToken, "--token", "second-kiosk", "--store", storeFile(), "--catalogue",
                            writeServedCatalogue("served", 2000)});
    ASSERT_TRUE(service.isListening());
    EXPECT_TRUE(service.url().startsWith(QStringLiteral("http://127.0.0.1:")));
    httplib::Client client = clientFor(service);
    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    // The wrong tokens are near misses: one differs from the first token in its last character
    // only, one is its beginning. A comparison that stops early would let them through.
    const Case cases[] = {
        {"no token", {}, 401},
        {"a wrong token", {{"Token", "kiosk-7f3b"}}, 401},
        {"a prefix of the token", {{"Token", "kiosk"}}, 401},
        {"an empty token", {{"Token", ""}}, 401},
        {"the token", {{"Token", kToken.toStdString()}}, 200},
        {"the second token", {{"Token", "second-kiosk"}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* path : {"/api/DeviceServices/CatalogueInfo", "/api/DeviceServices/DownloadSqlite"}) {
            const auto res = client.Get(path, c.headers);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status) << path;
        }
        // "[]" is a well-formed feed without records, so the status depends on the token alone and
        // nothing is stored.
        const auto res = client.Post("/api/DeviceServices/UploadLogFeed", c.headers, "[]", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    // Read after all requests, so it covers the accepted and the refused ones.
    EXPECT_FALSE(service.errorOutput().contains(kToken));
}

TEST_F(ServiceTest, MalformedLogFeedsAreAnswered400AndNothingOfThemIsKept)
{
    ServiceProcess service({"--token", kToken, "--store", storeFile()});
    ASSERT_TRUE(service.isListening());
    httplib::Client client = clientFor(service);
    const httplib::Headers headers{{"Token", kToken.toStdString()}};
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // In the third case the first record is good and the second is not. The answer must be 400 for
    // the whole feed, and the first record must not stay behind in the store.
    const Case cases[] = {
        {"cut short", R"([{"EntityID": 1, "ActionType": 1, "CreatedOn": "x"},)", 400},
        {"an object, not an array", R"({"EntityID": 1})", 400},
        {"a good record then one without CreatedOn",
         R"([{"EntityID": 1, "ActionType": 1, "CreatedOn": "x"}, {"EntityID": 2, "ActionType": 1}])", 400},
        {"an id that is text", R"([{"EntityID": "1", "ActionType": 1, "CreatedOn": "x"}])", 400},
        {"an action that is not whole", R"([{"EntityID": 1, "ActionType": 1.5, "CreatedOn": "x"}])", 400},
        {"two good records",
         R"([{"EntityID": 11, "ActionType": 2, "CreatedOn": "2017-03-09 10:00:00.000+0100"},
             {"EntityID": 12, "ActionType": 6, "CreatedOn": "2017-03-09 10:00:01.000+0100"}])",
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto res = client.Post("/api/DeviceServices/UploadLogFeed", headers, c.body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    // Only the last case may add rows, so there are two, and "11:2,12:6" is their EntityID and
    // ActionType. A row with id 1 would mean that part of a refused feed was kept.
    EXPECT_EQ(queryValue(storeFile(), "select count(*) from log_feed"), "2");
    EXPECT_EQ(queryValue(storeFile(), "select group_concat(entity_id || ':' || action_type) from log_feed"), "11:2,12:6");
}

TEST_F(ServiceTest, AFolderOfCataloguesServesItsNewest)
{
    // The newest, 3000.5, is neither first nor last by name and is not the last one written.
    // Choosing by file name or by file time would therefore serve a wrong catalogue.
    writeServedCatalogue("older", 1000, "a.sqlite");
    const QString newest = writeServedCatalogue("newest", 3000.5, "b.sqlite");
    writeServedCatalogue("middle", 2000, "c.sqlite");
    // Last both by name and by time, and no database at all: the service has to pass over it and
    // still serve the others.
    QFile notCatalogue(scratch_.filePath("served/d.sqlite"));
    ASSERT_TRUE(notCatalogue.open(QIODevice::WriteOnly));
    notCatalogue.write("<html>not a catalogue</html>");
    notCatalogue.close();
    ServiceProcess service({"--token", kToken, "--store", storeFile(), "--catalogue", scratch_.filePath("served")});
    ASSERT_TRUE(service.isListening());
    httplib::Client client = clientFor(service);
    const httplib::Headers headers{{"Token", kToken.toStdString()}};

    const auto info = client.Get("/api/DeviceServices/CatalogueInfo", headers);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    // 3000.5 has an exact binary form, so comparing for equality is sound, and it shows that the
    // fraction survives the way through the database and JSON.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(info->body)).object().value("last_update").toDouble(),
              3000.5);
    const auto download = client.Get("/api/DeviceServices/DownloadSqlite", headers);
    ASSERT_TRUE(download);
    // The download must be the file byte for byte, not merely a catalogue with the same content.
    QFile file(newest);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromStdString(download->body), file.readAll());
}

TEST_F(ServiceTest, PicturesAreServedFromTheirFolderOnlyAndWithoutToken)
{
    const QString pictures = scratch_.filePath("pictures");
    QDir().mkpath(pictures + "/lg");
    // The space in the name makes the request depend on percent-decoding: "a%20b.jpg" has to find
    // "a b.jpg".
    QFile large(pictures + "/lg/a b.jpg");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(pictureBytes());
    large.close();
    // Lies beside the pictures folder, so two steps up from "lg" or "md" lead to it.
    QFile secret(scratch_.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private");
    secret.close();
    ServiceProcess service({"--token", kToken, "--store", storeFile(), "--pictures", pictures});
    ASSERT_TRUE(service.isListening());
    httplib::Client client = clientFor(service);

    auto res = client.Get("/lg/a%20b.jpg");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(res->body), pictureBytes());
    // pictureBytes() makes a PNG by default, so the expected type follows the ending of the name
    // and not the content.
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    // The first path is plainly absent, as only "lg" was filled. Decoded, the second stays inside
    // the pictures folder, where there is no secret.txt; the last two resolve to the real file,
    // once with encoded and once with plain dots.
    for (const char* path : {"/md/a%20b.jpg", "/lg/..%2Fsecret.txt", "/lg/%2E%2E%2F%2E%2E%2Fsecret.txt", "/md/../../secret.txt"}) {
        SCOPED_TRACE(path);
        res = client.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body.find("private"), std::string::npos);
    }
}

TEST_F(ServiceTest, TheSampleCataloguesPicturesAreRenderedOnRequest)
{
    const QString catalogue = scratch_.filePath("sample.sqlite");
    ASSERT_TRUE(sample::writeSampleCatalogue(catalogue, {5, 7}).isEmpty());
    // No --pictures here: the service has only the catalogue to go by.
    ServiceProcess service({"--token", kToken, "--store", storeFile(), "--catalogue", catalogue});
    ASSERT_TRUE(service.isListening());
    httplib::Client client = clientFor(service);
    for (const QString& path : {"/md/" + sample::mediumImageName(3), "/lg/" + sample::largeImageName(5)}) {
        SCOPED_TRACE(path.toStdString());
        const auto res = client.Get(path.toStdString());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
        // fromData() gives a null image for bytes it cannot decode, so this checks more than the
        // header does.
        EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(res->body)).isNull());
    }
    // A name of the right form is not enough: medium picture 6 is refused where medium picture 3
    // was rendered.
    const auto res = client.Get("/md/" + sample::mediumImageName(6).toStdString());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

TEST_F(ServiceTest, SigtermStopsTheServiceCleanlyEvenDuringASlowAnswer)
{
    ServiceProcess service({"--token", kToken, "--store", storeFile(), "--fault", "slow", "--delay", "20000"});
    ASSERT_TRUE(service.isListening());
    // The thread gets its own copy of the address and does not touch `service`, which this thread
    // is using. Its result is ignored, since the answer may be cut off by the stop.
    std::thread slowRequest([url = service.url().toStdString()] {
        httplib::Client client(url);
        client.set_read_timeout(30);
        client.Get("/api/DeviceServices/CatalogueInfo");
    });
    // Gives the request time to reach the service, so that the signal comes while the answer is
    // pending.
    QThread::msleep(100);
    QElapsedTimer timer;
    timer.start();
    // terminate() gives 0 only for a normal exit with code 0; a process that died of the signal
    // gives -1. It would wait up to ten seconds, hence the tighter limit of its own below.
    EXPECT_EQ(service.terminate(), 0);
    EXPECT_LT(timer.elapsed(), 5000);
    // A std::thread destroyed before it is joined ends the program. The two checks above are
    // EXPECT and not ASSERT so that this line is reached when they fail.
    slowRequest.join();
}

TEST_F(ServiceTest, BadOptionsAreRefusedWithTheUsage)
{
    // An unknown value, a port above 65535, an option without its value and an unknown option.
    for (const QStringList& arguments : {QStringList{"--fault", "sometimes"}, QStringList{"--port", "70000"},
                                         QStringList{"--token"}, QStringList{"--colour", "blue"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        // Started directly, because ServiceProcess puts its own --port in front and waits for a
        // line that a refused start does not print.
        process.start(QStringLiteral(KIVO_SERVICE_PROGRAM), arguments);
        // A service that accepted the options would keep running and fail here.
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("usage: kivo-service"));
    }
}

}  // namespace
}  // namespace kivo::test
