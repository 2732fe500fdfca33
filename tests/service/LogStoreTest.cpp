// The service's stores, the same cases against a SQLite file and against a
// PostgreSQL server started for the test.

#include "tests/service/PostgresServer.h"
#include "tools/service/LogStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace kivo::test {
namespace {

using service::LogRecord;
using service::LogStore;

enum class Kind { Sqlite, Postgres };

QList<LogRecord> records(int count, int seed)
{
    QList<LogRecord> out;
    for (int i = 0; i < count; ++i) {
        out.append(LogRecord{seed * 1000LL + i, 1 + i % 6,
                             QStringLiteral("2026-12-20 09:00:%1.000+0100").arg(i % 60, 2, 10, QLatin1Char('0')).toUtf8()});
    }
    return out;
}

class LogStoreTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        if (GetParam() == Kind::Sqlite) {
            location_ = scratch_.filePath(QStringLiteral("store.sqlite"));
            return;
        }
        postgres_ = std::make_unique<PostgresServer>();
        if (!postgres_->isRunning()) {
            GTEST_SKIP() << "PostgreSQL cannot start here, so its store is not tested: "
                         << postgres_->failure().toStdString();
        }
        location_ = postgres_->createDatabase(QStringLiteral("kivo_store"));
        ASSERT_FALSE(location_.isEmpty());
    }

    std::unique_ptr<LogStore> open(int connections = 4)
    {
        QString error;
        auto store = LogStore::open(location_, connections, error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    QTemporaryDir scratch_;
    std::unique_ptr<PostgresServer> postgres_;
    QString location_;
};

TEST_P(LogStoreTest, TheSchemaIsCreatedOnFirstUseWithItsVersionAndKeptOnReopening)
{
    {
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->schemaVersion(), LogStore::kSchemaVersion);
        EXPECT_EQ(store->recordCount(), 0);
        EXPECT_EQ(store->storeUpload("fp-a", records(3, 1)), LogStore::Outcome::Stored);
    }
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->schemaVersion(), LogStore::kSchemaVersion);
    EXPECT_EQ(again->recordCount(), 3);
    // The repeat is still recognised after the reopening.
    EXPECT_EQ(again->storeUpload("fp-a", records(3, 1)), LogStore::Outcome::AlreadyStored);
    EXPECT_EQ(again->recordCount(), 3);
}

TEST_P(LogStoreTest, AnUploadSentAgainIsStoredOnceButOtherUploadsAreNot)
{
    auto store = open();
    ASSERT_TRUE(store);
    struct Case {
        const char* name;
        const char* fingerprint;
        QList<LogRecord> records;
        LogStore::Outcome outcome;
    };
    QList<LogRecord> reordered = records(5, 1);
    std::swap(reordered[0], reordered[1]);
    QList<LogRecord> oneMore = records(5, 1);
    oneMore.append(LogRecord{77, 2, "2026-12-20 10:00:00.000+0100"});
    const Case cases[] = {
        {"the first upload", "fp-a", records(5, 1), LogStore::Outcome::Stored},
        {"the same day file again", "fp-a", records(5, 1), LogStore::Outcome::AlreadyStored},
        {"the same records from another kiosk", "fp-b", records(5, 1), LogStore::Outcome::Stored},
        {"the records in another order", "fp-a", reordered, LogStore::Outcome::Stored},
        {"the records and one more", "fp-a", oneMore, LogStore::Outcome::Stored},
        {"another day", "fp-a", records(5, 2), LogStore::Outcome::Stored},
    };
    qint64 expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->storeUpload(c.fingerprint, c.records), c.outcome);
        if (c.outcome == LogStore::Outcome::Stored) {
            expected += c.records.size();
        }
        EXPECT_EQ(store->recordCount(), expected);
    }
}

TEST_P(LogStoreTest, UploadsFromManyThreadsAreEachKeptOnceWhateverTheRace)
{
    auto store = open(8);
    ASSERT_TRUE(store);
    // 16 threads each send the same 20 uploads, so every upload races with
    // 15 copies of itself.
    std::atomic<int> stored{0};
    std::atomic<int> repeats{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            for (int upload = 0; upload < 20; ++upload) {
                switch (store->storeUpload("fp-a", records(50, upload))) {
                case LogStore::Outcome::Stored: ++stored; break;
                case LogStore::Outcome::AlreadyStored: ++repeats; break;
                case LogStore::Outcome::Failed: ++failed; break;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(stored, 20);
    EXPECT_EQ(repeats, 20 * 15);
    EXPECT_EQ(store->recordCount(), 20 * 50);
}

TEST_P(LogStoreTest, TextThatNeedsEscapingIsKeptAsSent)
{
    auto store = open();
    ASSERT_TRUE(store);
    const QList<LogRecord> awkward{{1, 1, "tab\there"}, {2, 2, "back\\slash"}, {3, 3, "new\nline\r"},
                                   {4, 4, "'quoted'; drop table log_feed; --"}, {5, 5, "caf\xc3\xa9"}};
    EXPECT_EQ(store->storeUpload("fp-a", awkward), LogStore::Outcome::Stored);
    EXPECT_EQ(store->recordCount(), 5);
    EXPECT_EQ(store->storeUpload("fp-a", awkward), LogStore::Outcome::AlreadyStored);
}

INSTANTIATE_TEST_SUITE_P(Stores, LogStoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(LogStoreLocationTest, ConnectionStringsAreToldFromFileNames)
{
    struct Case {
        const char* store;
        bool postgres;
    };
    const Case cases[] = {
        {"postgresql://kivo@db.example/fleet", true},
        {"postgres://127.0.0.1:5433/fleet", true},
        {"host=127.0.0.1 port=5433 dbname=fleet", true},
        {"dbname=fleet", true},
        {"kivo-service-log.sqlite", false},
        {"build/demo/uploads.sqlite", false},
        {"odd=name.sqlite", true},  // keyword=value wins; such a file is named with ./ in front
        {"./odd=name.sqlite", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        EXPECT_EQ(LogStore::isPostgresConnectionString(QString::fromUtf8(c.store)), c.postgres);
    }
}

TEST(LogStoreDigestTest, TheDigestFollowsEveryFieldAndTheirOrder)
{
    const QList<LogRecord> base{{1, 1, "a"}, {2, 2, "b"}};
    const QByteArray digest = LogStore::uploadDigest(base);
    EXPECT_EQ(digest.size(), 64);
    EXPECT_EQ(LogStore::uploadDigest(base), digest);
    const QList<QList<LogRecord>> others{
        {{1, 1, "a"}, {2, 2, "c"}}, {{1, 1, "a"}, {2, 3, "b"}}, {{1, 1, "a"}, {3, 2, "b"}},
        {{2, 2, "b"}, {1, 1, "a"}}, {{1, 1, "a"}},              {{1, 1, "a2"}, {2, 2, "b"}},
        {{11, 1, "a"}, {2, 2, "b"}},
    };
    for (const auto& other : others) {
        EXPECT_NE(LogStore::uploadDigest(other), digest);
    }
}

}  // namespace
}  // namespace kivo::test
