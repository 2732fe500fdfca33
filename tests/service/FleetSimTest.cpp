// kivo-fleet-sim against kivo-service on both stores: every record is kept
// exactly once, also those of the kiosks that send their day file twice.

#include "tests/service/PostgresServer.h"
#include "tests/sync/SyncTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace kivo::test {
namespace {

// Runs the fleet simulator as a separate process against a live service and checks the JSON report
// it prints last. The parameter picks the store, false for SQLite and true for PostgreSQL, and the
// same store is given to both service and simulator. The first test syncs a fleet twice and
// expects every record to be stored once despite repeated uploads. The second, on a fixture
// without the parameter, makes all requests fail and checks how the failures are grouped and
// reported.
class FleetSimTest : public SyncEnvironment, public ::testing::WithParamInterface<bool> {
protected:
    bool onPostgres() const { return GetParam(); }
};

TEST_P(FleetSimTest, AFleetsMorningSyncKeepsEveryRecordOnce)
{
    // Declared before the service, so it is destroyed after it and the database server outlives
    // its client. It stays null for SQLite.
    std::unique_ptr<PostgresServer> postgres;
    QString store = scratch_.filePath(QStringLiteral("store.sqlite"));
    if (onPostgres()) {
        postgres = std::make_unique<PostgresServer>();
        // Skips only the PostgreSQL instance of this test; the SQLite one still runs.
        if (!postgres->isRunning()) {
            GTEST_SKIP() << "PostgreSQL cannot start here, so the fleet is not run against it: "
                         << postgres->failure().toStdString();
        }
        store = postgres->createDatabase(QStringLiteral("kivo_fleet"));
        ASSERT_FALSE(store.isEmpty());
    }
    const QString tokens = scratch_.filePath(QStringLiteral("tokens.txt"));
    QFile file(tokens);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kiosk-a\nkiosk-b\nkiosk-c\n");
    // Closing writes out the buffered text before the service reads the file.
    file.close();
    ServiceProcess service({"--token-file", tokens, "--store", store, "--catalogue",
                            writeServedCatalogue(QStringLiteral("served"), 2000)});
    ASSERT_TRUE(service.isListening());

    // Run twice: the second run's day files are new ones, not repeats.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QProcess sim;
        // Forty kiosks share the three tokens. The shares become whole numbers: 0.25 of 40 is 10
        // downloads and 0.2 of 40 is 8 resends.
        sim.start(QStringLiteral(KIVO_FLEET_SIM_PROGRAM),
                  {"--service", service.url(), "--token-file", tokens, "--kiosks", "40", "--concurrency", "8",
                   "--records", "25", "--downloads", "0.25", "--resends", "0.2", "--store", store});
        ASSERT_TRUE(sim.waitForFinished(60000));
        const QByteArray out = sim.readAllStandardOutput().trimmed();
        EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
        // The report is the last line of the output. Trimming removes the final newline, which
        // would otherwise leave an empty last line; if there is only one line, the search gives -1
        // and `mid(0)` takes it all.
        const QJsonObject report = QJsonDocument::fromJson(out.mid(out.lastIndexOf('\n') + 1)).object();
        // A missing key would read as 0 below, so presence is checked separately.
        for (const char* key : {"kiosks", "seconds", "requests_per_second", "p50_ms", "p99_ms", "records_sent",
                                "records_stored"}) {
            EXPECT_TRUE(report.contains(QLatin1String(key))) << key;
        }
        EXPECT_EQ(report.value("kiosks").toInt(), 40);
        EXPECT_EQ(report.value("records_sent").toInteger(), 40 * 25);
        // The 8 repeated uploads must not raise this number. It is 1000 in the second run too,
        // although the store by then holds the records of both runs.
        EXPECT_EQ(report.value("records_stored").toInteger(), 40 * 25);
        // A report each, a download for 10, an upload each and 8 repeats.
        EXPECT_EQ(report.value("requests").toInt(), 40 + 10 + 40 + 8);
        EXPECT_EQ(report.value("failed_requests").toInt(), 0);
        EXPECT_GT(report.value("seconds").toDouble(), 0);
        EXPECT_LE(report.value("p50_ms").toDouble(), report.value("p99_ms").toDouble());
    }
}

// The reasons do not depend on the store, so this runs on SQLite alone.
class FleetSimFailureTest : public SyncEnvironment {};

TEST_F(FleetSimFailureTest, FailedRequestsAreCountedByTheirReason)
{
    const QString tokens = scratch_.filePath(QStringLiteral("tokens.txt"));
    const QString strangers = scratch_.filePath(QStringLiteral("strangers.txt"));
    for (const auto& [path, text] : {std::pair{tokens, "kiosk-a\n"}, std::pair{strangers, "nobody-knows-me\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    ServiceProcess service({"--token-file", tokens, "--store", scratch_.filePath(QStringLiteral("store.sqlite"))});
    ASSERT_TRUE(service.isListening());
    // Taken while the service runs, so that the second case can address the same place after it
    // has stopped.
    const QString stopped = service.url();
    struct Case {
        const char* name;
        QString tokenFile;
        bool serviceStopped;
        // In alphabetical order, because the list is compared with `QJsonObject::keys()`, which
        // returns its keys sorted.
        QStringList reasons;
    };
    // The case that stops the service must come last, since nothing starts it again.
    const Case cases[] = {
        {"unknown token", strangers, false, {"CatalogueInfo: HTTP 401", "UploadLogFeed: HTTP 401"}},
        {"nobody listening", tokens, true, {"CatalogueInfo: Connection", "UploadLogFeed: Connection"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serviceStopped) {
            service.terminate();
        }
        QProcess sim;
        // Three kiosks give three failures for each reason: a kiosk whose report fails still goes
        // on to try its upload.
        sim.start(QStringLiteral(KIVO_FLEET_SIM_PROGRAM), {"--service", stopped, "--token-file", c.tokenFile,
                                                          "--kiosks", "3", "--concurrency", "1", "--resends", "0"});
        ASSERT_TRUE(sim.waitForFinished(60000));
        EXPECT_EQ(sim.exitCode(), 1);
        const QByteArray out = sim.readAllStandardOutput().trimmed();
        const QString errors = QString::fromUtf8(sim.readAllStandardError());
        const QJsonObject failures =
            QJsonDocument::fromJson(out.mid(out.lastIndexOf('\n') + 1)).object().value("failures").toObject();
        // Comparing the whole list also rules out any further reason.
        EXPECT_EQ(failures.keys(), c.reasons) << out.toStdString();
        for (const QString& reason : c.reasons) {
            EXPECT_EQ(failures.value(reason).toInt(), 3) << reason.toStdString();
            EXPECT_TRUE(errors.contains("3 requests failed: " + reason)) << errors.toStdString();
        }
    }
}

// The generator names the instances `Sqlite` and `Postgres` in the test's output instead of by
// index.
INSTANTIATE_TEST_SUITE_P(Stores, FleetSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace kivo::test
