/*
 * Checks, against HTTP servers on the loopback address, when an offered catalogue counts as newer,
 * what the service requests carry and what reaches the log. A test first puts a catalogue in
 * place, then writes a configuration naming a server, since each service object is built from a
 * configuration loaded at the moment of use. The fixture turns the update callback into an
 * optional bool, where nullopt means that no callback came in time. The token is stored apart from
 * the configuration, so a test can take it away between requests and leave the rest as it is.
 */
#include "platform/core/PropertyList.h"
#include "platform/core/Configuration.h"
#include "platform/core/UserDefaults.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"
#include "sync/CatalogueService.h"
#include "sync/DownloadAgent.h"
#include "sync/LogManager.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <atomic>
#include <optional>

namespace kivo::test {
namespace {

class CatalogueServiceTest : public SyncEnvironment {
protected:
    // The update report for one answer of the service, waited for (bounded).
    std::optional<bool> reportFor(int status, const std::string& body)
    {
        // The handler reads the arguments by reference, so the server must end with this call;
        // report() does its waiting before that.
        RecordingServer server([&](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
        configure(server.url());
        return report();
    }

    std::optional<bool> report()
    {
        // Shared ownership keeps the value alive for a callback that comes after the wait has
        // given up, when a captured local would be gone. -1 stands for no answer yet, 0 for no and
        // 1 for yes.
        auto answer = std::make_shared<std::atomic<int>>(-1);
        CatalogueService(Configuration::load()).checkForUpdate([answer](const CatalogueOffer& offer) { *answer = offer.newer ? 1 : 0; });
        // A missing callback is kept apart from a "no", so a case that expects false still fails
        // when nothing answers.
        if (!waitFor([&] { return answer->load() >= 0; })) {
            return std::nullopt;
        }
        return answer->load() == 1;
    }
};

TEST_F(CatalogueServiceTest, TheUpdateReportIsYesOnlyForALaterNumber)
{
    // The half second matters: with whole seconds alone, an offer at .501 could not be told from
    // the installed .5.
    installCatalogue(QStringLiteral("installed"), 1489053600.5);
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool newer;
    };
    // Only status 200 with a JSON object whose last_update is a number above the installed date
    // gives a yes. Even 201, a success in HTTP, counts as no.
    const Case cases[] = {
        {"later", 200, R"({"last_update": 1489053601})", true},
        {"a millisecond later", 200, R"({"last_update": 1489053600.501})", true},
        {"the installed date", 200, R"({"last_update": 1489053600.5})", false},
        {"earlier", 200, R"({"last_update": 1400000000})", false},
        {"later but status 500", 500, R"({"last_update": 1489053601})", false},
        {"later but status 201", 201, R"({"last_update": 1489053601})", false},
        {"a number as text", 200, R"({"last_update": "1489053601"})", false},
        {"null", 200, R"({"last_update": null})", false},
        {"no member", 200, R"({"updated": 1489053601})", false},
        {"an array", 200, R"([1489053601])", false},
        {"malformed JSON", 200, R"({"last_update": 14890)", false},
        {"an HTML page", 200, "<html><body>Sign in</body></html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reportFor(c.status, c.body), std::optional<bool>(c.newer));
    }
}

TEST_F(CatalogueServiceTest, ACatalogueWithoutUpdateDateTakesAnyOffer)
{
    // The profile row goes in without a row for data_update, so there is no date to compare with
    // and even an offer of 1 is newer.
    writeBundleCatalogue(QStringLiteral("INSERT INTO client_profile VALUES (1, 'undated', '2017');"));
    // Opening the catalogue first makes an unusable file fail here, where it could otherwise pass
    // for an undated one.
    ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
    EXPECT_EQ(reportFor(200, R"({"last_update": 1})"), std::optional<bool>(true));
}

TEST_F(CatalogueServiceTest, WithoutServiceOrConnectionTheReportIsNo)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    // With an empty address there is nobody to ask, yet the callback must still come, and with a
    // no.
    configure(QString());
    EXPECT_EQ(report(), std::optional<bool>(false));
    configure(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    EXPECT_EQ(report(), std::optional<bool>(false));
}

TEST_F(CatalogueServiceTest, EveryServiceRequestCarriesTheStoredTokenAndNoneWithout)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    RecordingServer server([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // The two trailing slashes must vanish when paths are joined on, as the expected paths begin
    // with one. The name has outer spaces to trim and characters that would split or alter a
    // query: the & must arrive as %26 and the + as %2B.
    writeConfiguration(bundlePath(), {{QStringLiteral("service_url"), server.url() + QStringLiteral("//")},
                                      {QStringLiteral("kiosk_name"), QStringLiteral(" Lyon 2 & <co>+ ")}});

    // The three kinds of request, each sent once with a token and once without.
    auto sendAll = [&] {
        // Each step is waited for before the next starts, which fixes the arrival order that the
        // checks below index by.
        report();
        std::atomic<bool> downloaded{false};
        DownloadAgent(Configuration::load()).download(CatalogueService(Configuration::load()).urlForPath(CatalogueService::kDownloadSqlitePath),
                                 QStringLiteral("newDatabase.sqlite"),
                                 [&](const std::optional<HttpError>&) { downloaded = true; });
        waitFor([&] { return downloaded.load(); });
        PropertyList::writeFileAtomically(documentsFile(QStringLiteral("2017_3_9.log")), QVariantList{});
        LogManager({}, Configuration::load()).upload(documentsFile(QStringLiteral("2017_3_9.log")));
        // The upload is given no callback here, so its end is seen by the shared client having no
        // transfer left.
        waitFor([] { return HttpClient::shared().pendingTransfers() == 0; });
    };
    storeToken(QStringLiteral("secret-token"));
    sendAll();
    UserDefaults::standard().removeObject(DeviceManager::kTokenKey);
    sendAll();

    const auto seen = server.requests();
    // The loop below reads six entries, so a wrong count has to stop the test here.
    ASSERT_EQ(seen.size(), 6);
    // The update report names the installed catalogue's date, so a delta from
    // it can be offered, and the kiosk (its configured name, its version) for
    // the fleet page.
    const std::string report = "/api/DeviceServices/CatalogueInfo?from_ms=1000000&name=Lyon%202%20%26%20%3Cco%3E%2B"
                               "&version=" + QUrl::toPercentEncoding(QCoreApplication::applicationVersion()).toStdString();
    // The installed date of 1000 seconds appears in the query as 1000000 milliseconds.
    const std::string paths[] = {report, "/api/DeviceServices/DownloadSqlite", "/api/DeviceServices/UploadLogFeed"};
    // i % 3 picks the kind of request and i < 3 the round: request 4 is a download (4 % 3 = 1)
    // sent after the token was removed.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].path, paths[i % 3]);
        if (i < 3) {
            ASSERT_EQ(seen[i].headers.count("Token"), 1u);
            EXPECT_EQ(seen[i].headers.at("Token"), "secret-token");
        } else {
            EXPECT_EQ(seen[i].headers.count("Token"), 0u);
        }
    }
}

TEST_F(CatalogueServiceTest, TheTokenNeverReachesTheLog)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    storeToken(QStringLiteral("secret-token"));
    LogCapture log;
    // Two failures are provoked, a refusal by the server and a connection that cannot be made, as
    // each may log details of its request.
    reportFor(401, "no");
    configure(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    report();
    // Without this check an empty log would pass the next one and prove nothing.
    EXPECT_FALSE(log.messages().isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("secret-token")));
}

}  // namespace
}  // namespace kivo::test
