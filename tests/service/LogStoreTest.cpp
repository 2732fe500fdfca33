// The service's stores, the same cases against a SQLite file and against a
// PostgreSQL server started for the test.

#include "tests/service/PostgresServer.h"
#include "tools/service/LogStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace kivo::test {
namespace {

using service::LogRecord;
using service::LogStore;

// Test parameter: each TEST_P below runs once per value, and the fixture's helpers branch on it
// wherever the two stores differ in location, SQL dialect or client library.
enum class Kind { Sqlite, Postgres };

// The same count and seed give the same list, so calling this again stands for a kiosk sending its
// file again. Another seed moves the entity ids: records(3, 1) has 1000 to 1002 and records(3, 2)
// has 2000 to 2002, with no overlap for counts up to 1000.
QList<LogRecord> records(int count, int seed)
{
    QList<LogRecord> out;
    for (int i = 0; i < count; ++i) {
        // Actions cycle through 1 to 6, and the seconds wrap at 60 so that the time stays a valid
        // one. For i = 7 the action is 2 and the time reads 09:00:07.
        out.append(LogRecord{seed * 1000LL + i, 1 + i % 6,
                             QStringLiteral("2026-12-20 09:00:%1.000+0100").arg(i % 60, 2, 10, QLatin1Char('0')).toUtf8()});
    }
    return out;
}

class LogStoreTest : public ::testing::TestWithParam<Kind> {
protected:
    // GoogleTest builds a new fixture for every test, so each gets an empty store: a fresh file
    // path for SQLite, a whole new server for PostgreSQL. A skip or a fatal failure here keeps the
    // test body from running.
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

    // Reports a failed open with the store's own error text, then still returns the null pointer.
    // EXPECT is used because ASSERT cannot return from a function with a result, so callers assert
    // the pointer before using it.
    std::unique_ptr<LogStore> open(int connections = 4)
    {
        QString error;
        auto store = LogStore::open(location_, connections, error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    // Each row of `sql` in the store, its values joined by "|" (NULL as empty).
    QStringList rows(const QString& sql) const
    {
        if (GetParam() == Kind::Postgres) {
            return PostgresServer::rows(location_, sql);
        }
        // A connection separate from the store's sees only what the store has committed. A query
        // that cannot be opened or prepared gives an empty list, just as one without rows does.
        QStringList out;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open(QFile::encodeName(location_).constData(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList values;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    // SQLite returns a null pointer for SQL NULL. The text is valid only until the
                    // next step, so it is copied into a QString at once.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    values << QString::fromUtf8(text != nullptr ? text : "");
                }
                out << values.join(QLatin1Char('|'));
            }
        }
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one. Both calls accept null, which covers a failed open or prepare.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // Runs statements of the store's own dialect, as an older service would have.
    void execute(const QString& sql) const
    {
        if (GetParam() == Kind::Postgres) {
            // One PQexec call takes several statements separated by semicolons, and runs them as a
            // single transaction unless they say otherwise. The rows are of no interest here.
            PostgresServer::rows(location_, sql);
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(location_).constData(), &db), SQLITE_OK);
        // Unlike the prepare in rows(), which compiles just the first statement, sqlite3_exec runs
        // all of them.
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // created_at as UTC text, the same in both stores.
    QString createdAtColumn() const
    {
        // PostgreSQL would print the time in the session's zone, so it is turned to UTC and
        // formatted with milliseconds and a Z, the form the SQLite column already holds. A NULL
        // time stays NULL and shows as an empty value in rows().
        return GetParam() == Kind::Postgres
                   ? QStringLiteral("to_char(created_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')")
                   : QStringLiteral("created_at");
    }

    // Declared first and so destroyed last. Stores opened in a test body are closed before the
    // fixture goes, hence before the server stops or the folder is removed.
    QTemporaryDir scratch_;
    std::unique_ptr<PostgresServer> postgres_;
    // What LogStore::open() is given: a file path for SQLite, a libpq connection string for
    // PostgreSQL.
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
    // The first store was destroyed at the end of its block, so the version, the count and the
    // memory of earlier uploads can only come from what it saved.
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->schemaVersion(), LogStore::kSchemaVersion);
    EXPECT_EQ(again->recordCount(), 3);
    // The repeat is still recognised after the reopening.
    EXPECT_EQ(again->storeUpload("fp-a", records(3, 1)), LogStore::Outcome::AlreadyStored);
    EXPECT_EQ(again->recordCount(), 3);
}

// The cases share one store and build on each other: a repeat is one only because the first case
// came before it. What makes an upload is the fingerprint together with the records in their
// order.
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
    // Same records, same count, only the first two exchanged: the store has to take this as a new
    // upload.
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
    // Runs through 5, 5, 10, 15, 21 and 26. Records are counted per stored upload, so an entity id
    // that comes again in a different upload adds to the total.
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
    // Asks for half as many connections as there are threads, so that calls can compete for
    // connections as well as for the same upload.
    auto store = open(8);
    ASSERT_TRUE(store);
    // 16 threads each send the same 20 uploads, so every upload races with
    // 15 copies of itself.
    std::atomic<int> stored{0};
    std::atomic<int> repeats{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        // The lambda holds references to the store and the counters, which is sound because the
        // threads are joined before either goes out of scope. Threads only count outcomes, and the
        // checks wait for the main thread.
        threads.emplace_back([&] {
            for (int upload = 0; upload < 20; ++upload) {
                // The loop counter is the seed, so the 20 uploads differ from each other but are
                // identical in all 16 threads.
                switch (store->storeUpload("fp-a", records(50, upload))) {
                case LogStore::Outcome::Stored: ++stored; break;
                case LogStore::Outcome::AlreadyStored: ++repeats; break;
                case LogStore::Outcome::Failed:
                case LogStore::Outcome::Unavailable: ++failed; break;
                }
            }
        });
    }
    // The totals are final only after the joins, and destroying a thread that is still joinable
    // would end the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed, 0);
    // Of 16 * 20 = 320 calls, one per distinct upload may store it and the other 300 must see a
    // repeat. The count of 20 * 50 = 1000 records shows that no losing call left rows behind.
    EXPECT_EQ(stored, 20);
    EXPECT_EQ(repeats, 20 * 15);
    EXPECT_EQ(store->recordCount(), 20 * 50);
}

TEST_P(LogStoreTest, TextThatNeedsEscapingIsKeptAsSent)
{
    auto store = open();
    ASSERT_TRUE(store);
    // Tabs, line ends, backslashes and quotes carry meaning in SQL text or in line-based bulk
    // formats. A value taken for syntax would split or lose a row, or drop the table, and the
    // count of 5 would not hold.
    const QList<LogRecord> awkward{{1, 1, "tab\there"}, {2, 2, "back\\slash"}, {3, 3, "new\nline\r"},
                                   {4, 4, "'quoted'; drop table log_feed; --"}, {5, 5, "caf\xc3\xa9"}};
    EXPECT_EQ(store->storeUpload("fp-a", awkward), LogStore::Outcome::Stored);
    EXPECT_EQ(store->recordCount(), 5);
    EXPECT_EQ(store->storeUpload("fp-a", awkward), LogStore::Outcome::AlreadyStored);
}

TEST_P(LogStoreTest, TheKiosksTextIsKeptAsItCameBesideItsParsedTime)
{
    auto store = open();
    ASSERT_TRUE(store);
    // An offset is taken off to reach UTC: 03:30 at -05:30 is 09:00Z. Text without a zone counts
    // as UTC, and missing seconds become zero. A date or hour that does not exist, such as 30
    // February or 25:00, gives no time at all instead of rolling over to the next day.
    const struct {
        const char* createdOn;
        const char* createdAt;  // empty: not a time
    } cases[] = {
        {"2026-12-20 09:00:05.250+0100", "2026-12-20T08:00:05.250Z"},
        {"2026-12-20T08:00:05Z", "2026-12-20T08:00:05.000Z"},
        {"2026-12-20 09:00", "2026-12-20T09:00:00.000Z"},
        {"2026-12-20 03:30:00-05:30", "2026-12-20T09:00:00.000Z"},
        {"yesterday-ish", ""},
        {"yesterday", ""},
        {"2026-02-30 10:00:00", ""},
        {"2026-12-20 25:00:00", ""},
        {"", ""},
    };
    QList<LogRecord> upload;
    QStringList expected;
    for (const auto& c : cases) {
        // Ids run from 1 in the order of the table, so "order by entity_id" below returns the rows
        // in the order of `expected`.
        upload.append(LogRecord{upload.size() + 1LL, 1, QByteArray(c.createdOn)});
        // For text that is no time the expected row ends in the separator, as in "yesterday|",
        // because rows() shows NULL as empty.
        expected << QStringLiteral("%1|%2").arg(QString::fromUtf8(c.createdOn), QString::fromUtf8(c.createdAt));
        // Checks the conversion on its own, so a failure here can be told from one in how the
        // column is written or read back.
        EXPECT_EQ(LogStore::createdAt(c.createdOn), QByteArray(c.createdAt)) << c.createdOn;
    }
    ASSERT_EQ(store->storeUpload("fp-a", upload), LogStore::Outcome::Stored);
    EXPECT_EQ(rows(QStringLiteral("select created_on, %1 from log_feed order by entity_id").arg(createdAtColumn())),
              expected);
}

TEST_P(LogStoreTest, AVersion1StoreIsUpgradedInPlaceWithItsTimesAndIndexes)
{
    // The schema as version 1 made it, with two rows of its own.
    const bool pg = GetParam() == Kind::Postgres;
    // Key and time columns are spelled differently in the two dialects. The inserts below leave
    // out received_at, so its default fills it.
    const QString id = pg ? "bigserial primary key" : "integer primary key autoincrement";
    const QString time = pg ? "timestamptz not null default now()" : "text not null default '2026-12-20'";
    // This log_feed has created_on but no created_at, and none of the indexes expected further
    // down. It has to exist before the first open(), which would otherwise find an empty store and
    // create the current schema. The single upload gets id 1, to which both log rows refer.
    execute(QStringLiteral("create table schema_version (version integer not null);"
                           "insert into schema_version values (1);"
                           "create table uploads (id %1, token_fingerprint text not null, digest text not null,"
                           " record_count integer not null, received_at %2, unique (token_fingerprint, digest));"
                           "create table log_feed (id %1, token_fingerprint text not null, entity_id bigint not null,"
                           " action_type integer not null, created_on text not null, received_at %2,"
                           " upload_id bigint references uploads (id));"
                           "insert into uploads (token_fingerprint, digest, record_count) values ('fp-old', 'd', 2);"
                           "insert into log_feed (token_fingerprint, entity_id, action_type, created_on, upload_id)"
                           " values ('fp-old', 1, 1, '2026-12-19 10:00:00.000+0100', 1),"
                           " ('fp-old', 2, 2, 'yesterday-ish', 1);")
                .arg(id, time));
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schemaVersion(), LogStore::kSchemaVersion);
    EXPECT_EQ(store->recordCount(), 2);
    // The upgrade has to fill the new column from the old text: 10:00 at +0100 becomes 09:00Z, and
    // the text that is no time keeps a NULL.
    EXPECT_EQ(rows(QStringLiteral("select created_on, %1 from log_feed order by id").arg(createdAtColumn())),
              (QStringList{"2026-12-19 10:00:00.000+0100|2026-12-19T09:00:00.000Z", "yesterday-ish|"}));
    // PostgreSQL also lists the primary key's own index, which is left out by name. In SQLite an
    // integer primary key is the table's row id and has no index to list.
    EXPECT_EQ(rows(pg ? "select indexname from pg_indexes where tablename = 'log_feed' and indexname <> 'log_feed_pkey'"
                        " order by 1"
                      : "select name from sqlite_master where type = 'index' and tbl_name = 'log_feed'"
                        " and name like 'log_feed_%' order by 1"),
              (QStringList{"log_feed_received_at", "log_feed_token_fingerprint", "log_feed_upload_id"}));
    // The store goes on as any other, and opening it again changes nothing.
    EXPECT_EQ(store->storeUpload("fp-a", records(3, 1)), LogStore::Outcome::Stored);
    // Closes the store before opening the next. The assignment alone would open the second one
    // while the first was still there.
    store.reset();
    store = open();
    EXPECT_EQ(store->schemaVersion(), LogStore::kSchemaVersion);
    // The 2 rows from version 1 and the 3 just uploaded.
    EXPECT_EQ(store->recordCount(), 5);
    if (!pg) {
        // The operator's questions are answered through the indexes (the
        // PostgreSQL plans are checked at a million rows by
        // scripts/explain-upload-store).
        for (const char* question : {"select * from log_feed where upload_id = 1",
                                     "select * from log_feed where token_fingerprint = 'fp-a'",
                                     "select * from log_feed where received_at > '2026-12-20T08:00'"}) {
            // SQLite's plan names the index in its detail text when it uses one, while a full pass
            // over the table reads as a scan without those words.
            EXPECT_TRUE(rows(QStringLiteral("explain query plan %1").arg(question)).join(' ').contains("USING INDEX"))
                << question;
        }
    }
}

TEST_P(LogStoreTest, AKiosksLatestReportAndItsUploadsMakeItsFleetEntry)
{
    auto store = open();
    ASSERT_TRUE(store);
    // The fallback list holds one blank entry, so a fleet() that fails gives size 1 and cannot
    // pass for an empty fleet.
    EXPECT_EQ(store->fleet().value_or(QList<service::KioskStatus>{{}}).size(), 0);
    // A second of slack here and in the upper bound below allows for times that are kept more
    // coarsely than Qt's clock.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // A kiosk reports twice (the second replaces the first) and uploads twice;
    // a second one only reports, without a catalogue; a third only uploads.
    ASSERT_TRUE(store->noteReport({"fp-a", "Lyon 1", "1.0", 1000}));
    ASSERT_TRUE(store->noteReport({"fp-a", "Lyon 1 ' é", "2.0", 2000}));
    ASSERT_EQ(store->storeUpload("fp-a", records(5, 1)), LogStore::Outcome::Stored);
    ASSERT_EQ(store->storeUpload("fp-a", records(3, 2)), LogStore::Outcome::Stored);
    ASSERT_TRUE(store->noteReport({"fp-b", "Nice", "2.0", std::nullopt}));
    ASSERT_EQ(store->storeUpload("fp-c", records(2, 3)), LogStore::Outcome::Stored);

    // Keyed by fingerprint, so the test does not depend on the order in which fleet() lists the
    // kiosks.
    std::map<QString, service::KioskStatus> byFingerprint;
    for (const service::KioskStatus& kiosk : store->fleet().value_or(QList<service::KioskStatus>{})) {
        byFingerprint[kiosk.tokenFingerprint] = kiosk;
    }
    // Must be fatal: operator[] below would add a blank entry for a missing kiosk. A failed
    // fleet() also ends here, with size 0.
    ASSERT_EQ(byFingerprint.size(), 3u);
    const service::KioskStatus& a = byFingerprint["fp-a"];
    EXPECT_EQ(a.name, QStringLiteral("Lyon 1 ' é"));
    EXPECT_EQ(a.version, QStringLiteral("2.0"));
    EXPECT_EQ(a.catalogueMs, 2000);
    EXPECT_EQ(a.uploads, 2);
    // 5 + 3 records over both uploads, while the last upload's own count is 3.
    EXPECT_EQ(a.records, 8);
    EXPECT_EQ(a.lastUploadRecords, 3);
    for (const QDateTime& time : {a.lastReport, a.lastUpload}) {
        EXPECT_TRUE(time.isValid() && time >= before && time <= QDateTime::currentDateTimeUtc().addSecs(1))
            << time.toString(Qt::ISODateWithMs).toStdString();
    }
    const service::KioskStatus& b = byFingerprint["fp-b"];
    EXPECT_EQ(b.catalogueMs, std::nullopt);
    EXPECT_TRUE(b.lastReport.isValid());
    // An invalid QDateTime stands for something that has not happened: this kiosk has reported but
    // not uploaded.
    EXPECT_FALSE(b.lastUpload.isValid());
    EXPECT_EQ(b.uploads, 0);
    // Known from its upload alone, so it still gets an entry, with the report's fields left empty.
    const service::KioskStatus& c = byFingerprint["fp-c"];
    EXPECT_TRUE(c.name.isEmpty());
    EXPECT_FALSE(c.lastReport.isValid());
    EXPECT_EQ(c.records, 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, LogStoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             // Ends the test names in /Sqlite or /Postgres instead of an index,
                             // which makes one store easy to select with a filter. GoogleTest
                             // allows only letters, digits and underscores here.
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(LogStoreLocationTest, ConnectionStringsAreToldFromFileNames)
{
    struct Case {
        const char* store;
        bool postgres;
    };
    // The form of the text decides: a URI scheme or a leading keyword=value means PostgreSQL, and
    // the rest are paths. Neither a server nor a file is set up for these cases.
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
    // A resend can be recognised only if equal records give an equal digest every time.
    EXPECT_EQ(LogStore::uploadDigest(base), digest);
    // Each list departs from the base in one way: the text, action or id of a record, the order of
    // the two, or a record left out. A digest that skipped any of these would match the base.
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
