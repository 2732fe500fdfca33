// kivo-service's upload answers over each store, and over a PostgreSQL server
// that goes away and comes back while the service runs.

#include "tests/service/PostgresServer.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace kivo::test {
namespace {

const std::string kToken = "fleet-kiosk-1";
const char* const kUploadPath = "/api/DeviceServices/UploadLogFeed";

// One record whose id is the seed, so different seeds give different uploads and each accepted one
// adds a row to log_feed.
std::string dayFile(int seed)
{
    return "[{\"EntityID\": " + std::to_string(seed) +
           ", \"ActionType\": 1, \"CreatedOn\": \"2026-12-20 09:00:00.000+0100\"}]";
}

httplib::Client clientFor(const ServiceProcess& service)
{
    httplib::Client client(service.url().toStdString());
    client.set_connection_timeout(5);
    client.set_read_timeout(20);
    return client;
}

// Runs each test once per store: the parameter is false for a SQLite file and true for a
// PostgreSQL server started for that test. The tests use store_ and count() and needn't know which
// one they have.
class UploadStoreTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!GetParam()) {
            store_ = scratch_.filePath(QStringLiteral("store.sqlite"));
            return;
        }
        postgres_ = std::make_unique<PostgresServer>();
        if (!postgres_->isRunning()) {
            // A skip in SetUp() also keeps the test body from running, so a machine without
            // PostgreSQL reports a skipped test and not a failed one.
            GTEST_SKIP() << "PostgreSQL cannot start here: " << postgres_->failure().toStdString();
        }
        store_ = postgres_->createDatabase(QStringLiteral("kivo_uploads"));
        ASSERT_FALSE(store_.isEmpty());
    }

    QString count(const QString& table) const
    {
        return GetParam() ? PostgresServer::rows(store_, "select count(*) from " + table).value(0)
                          : queryValue(store_, "select count(*) from " + table);
    }

    QTemporaryDir scratch_;
    std::unique_ptr<PostgresServer> postgres_;
    // Goes to the service as --store and to count() as the place to query: a file path for SQLite,
    // what createDatabase() returned for PostgreSQL.
    QString store_;
};

TEST_P(UploadStoreTest, ANulInsideCreatedOnIsRefusedAndStoresNothing)
{
    ServiceProcess service({"--token", QString::fromStdString(kToken), "--store", store_});
    ASSERT_TRUE(service.isListening()) << service.errorOutput().toStdString();
    httplib::Client client = clientFor(service);
    const std::string body = std::string(R"([{"EntityID": 1, "ActionType": 1, "CreatedOn": "2026-12-20"},)") +
                             R"({"EntityID": 2, "ActionType": 1, "CreatedOn": "2026\u0000-12-20"}])";
    const auto res = client.Post(kUploadPath, {{"Token", kToken}}, body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << res->body;
    EXPECT_NE(res->body.find("NUL"), std::string::npos) << res->body;
    EXPECT_EQ(count("log_feed"), "0");
    EXPECT_EQ(count("uploads"), "0");
}

// The name function makes the tests end in "Sqlite" or "Postgres" instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Stores, UploadStoreTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Postgres" : "Sqlite";
                         });

TEST(PostgresRestartTest, WhileTheDatabaseIsDownUploadsAre503AndAfterItReturnsNoneFails)
{
    PostgresServer postgres;
    if (!postgres.isRunning()) {
        GTEST_SKIP() << "PostgreSQL cannot start here: " << postgres.failure().toStdString();
    }
    const QString store = postgres.createDatabase(QStringLiteral("kivo_restart"));
    ASSERT_FALSE(store.isEmpty());
    ServiceProcess service({"--token", QString::fromStdString(kToken), "--store", store, "--workers", "8"});
    ASSERT_TRUE(service.isListening()) << service.errorOutput().toStdString();
    httplib::Client client = clientFor(service);
    const httplib::Headers headers{{"Token", kToken}};
    // Every pooled connection is used once, so each is stale after the restart.
    for (int i = 0; i < 8; ++i) {
        const auto res = client.Post(kUploadPath, headers, dayFile(i), "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    }

    ASSERT_TRUE(postgres.stop());
    // Seed 100 is used only here, so this upload would show in the final count if it had been
    // stored.
    const auto down = client.Post(kUploadPath, headers, dayFile(100), "application/json");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503) << down->body;
    EXPECT_TRUE(down->has_header("Retry-After"));
    // atoi gives 0 for text that doesn't start with a number, so the header must carry a positive
    // number of seconds and not a date.
    EXPECT_GT(std::atoi(down->get_header_value("Retry-After").c_str()), 0);

    ASSERT_TRUE(postgres.startAgain()) << postgres.failure().toStdString();
    int failed = 0;
    // 32 uploads are four for each of the eight workers, which gives stale connections ample
    // chance to be picked up again. Failures are added up and not asserted one by one, so the test
    // reports how many there were.
    for (int i = 0; i < 32; ++i) {
        const auto res = client.Post(kUploadPath, headers, dayFile(200 + i), "application/json");
        failed += (!res || res->status != 200) ? 1 : 0;
    }
    EXPECT_EQ(failed, 0);
    // 8 uploads before the stop and 32 after the restart make 40; the one answered 503 isn't among
    // them.
    EXPECT_EQ(PostgresServer::rows(store, "select count(*) from log_feed").value(0), "40");
}

}  // namespace
}  // namespace kivo::test
