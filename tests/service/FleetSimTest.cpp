// kivo-fleet-sim against kivo-service on both stores: every record is kept
// exactly once, also those of the kiosks that send their day file twice.

#include "tests/service/PostgresServer.h"
#include "tests/sync/SyncTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace kivo::test {
namespace {

class FleetSimTest : public SyncEnvironment, public ::testing::WithParamInterface<bool> {
protected:
    bool onPostgres() const { return GetParam(); }
};

TEST_P(FleetSimTest, AFleetsMorningSyncKeepsEveryRecordOnce)
{
    std::unique_ptr<PostgresServer> postgres;
    QString store = scratch_.filePath(QStringLiteral("store.sqlite"));
    if (onPostgres()) {
        postgres = std::make_unique<PostgresServer>();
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
    file.close();
    ServiceProcess service({"--token-file", tokens, "--store", store, "--catalogue",
                            writeServedCatalogue(QStringLiteral("served"), 2000)});
    ASSERT_TRUE(service.isListening());

    // Run twice: the second run's day files are new ones, not repeats.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QProcess sim;
        sim.start(QStringLiteral(KIVO_FLEET_SIM_PROGRAM),
                  {"--service", service.url(), "--token-file", tokens, "--kiosks", "40", "--concurrency", "8",
                   "--records", "25", "--downloads", "0.25", "--resends", "0.2", "--store", store});
        ASSERT_TRUE(sim.waitForFinished(60000));
        const QByteArray out = sim.readAllStandardOutput().trimmed();
        EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
        const QJsonObject report = QJsonDocument::fromJson(out.mid(out.lastIndexOf('\n') + 1)).object();
        for (const char* key : {"kiosks", "seconds", "requests_per_second", "p50_ms", "p99_ms", "records_sent",
                                "records_stored"}) {
            EXPECT_TRUE(report.contains(QLatin1String(key))) << key;
        }
        EXPECT_EQ(report.value("kiosks").toInt(), 40);
        EXPECT_EQ(report.value("records_sent").toInteger(), 40 * 25);
        EXPECT_EQ(report.value("records_stored").toInteger(), 40 * 25);
        // A report each, a download for 10, an upload each and 8 repeats.
        EXPECT_EQ(report.value("requests").toInt(), 40 + 10 + 40 + 8);
        EXPECT_EQ(report.value("failed_requests").toInt(), 0);
        EXPECT_GT(report.value("seconds").toDouble(), 0);
        EXPECT_LE(report.value("p50_ms").toDouble(), report.value("p99_ms").toDouble());
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, FleetSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace kivo::test
