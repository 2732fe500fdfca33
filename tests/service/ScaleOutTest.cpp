// kivo-service scaled out as docs/service.md says: two instances behind
// Debian's nginx with the documented proxy configuration, on one PostgreSQL.
// One instance dies with requests in its hands; the kiosks lose nothing.

#include "tests/service/PostgresServer.h"
#include "tests/sync/NginxServer.h"
#include "tests/sync/SyncTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

namespace kivo::test {
namespace {

class ScaleOutTest : public SyncEnvironment {};

TEST_F(ScaleOutTest, AnInstanceKilledMidRunLosesNothingAndNothingIsStoredTwice)
{
    PostgresServer postgres;
    if (!postgres.isRunning()) {
        GTEST_SKIP() << "PostgreSQL cannot start here: " << postgres.failure().toStdString();
    }
    const QString store = postgres.createDatabase(QStringLiteral("kivo_scale"));
    ASSERT_FALSE(store.isEmpty());
    const QString tokens = scratch_.filePath(QStringLiteral("tokens.txt"));
    QFile file(tokens);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 50; ++i) {
        file.write(QByteArray("scale-kiosk-") + QByteArray::number(i) + '\n');
    }
    file.close();
    const QStringList common{"--token-file", tokens, "--store", store, "--catalogue",
                             writeServedCatalogue(QStringLiteral("served"), 2000)};
    // The instance that will die holds every request it gets until then, so
    // the run is certainly under way, with requests in its hands, when it dies.
    ServiceProcess survivor(common);
    ServiceProcess doomed(common + QStringList{"--fault", "slow", "--delay", "120000"});
    ASSERT_TRUE(survivor.isListening() && doomed.isListening());

    QString config = QString::fromUtf8(readWhole(QStringLiteral(KIVO_SOURCE_DIR "/tools/service/nginx/service-proxy.conf")));
    ASSERT_FALSE(config.isEmpty());
    config.replace(QLatin1String("@SERVERS@"), QStringLiteral("server %1 max_fails=1 fail_timeout=5s; server %2 max_fails=1 fail_timeout=5s;")
                                                   .arg(survivor.url().mid(7), doomed.url().mid(7)));
    NginxServer proxy;
    ASSERT_TRUE(proxy.start(config)) << proxy.failure().toStdString();

    constexpr int kKiosks = 300;
    constexpr int kRecords = 40;
    QProcess sim;
    sim.start(QStringLiteral(KIVO_FLEET_SIM_PROGRAM),
              {"--service", proxy.url(), "--token-file", tokens, "--kiosks", QString::number(kKiosks), "--concurrency",
               "12", "--records", QString::number(kRecords), "--resends", "0.1", "--retries", "3", "--store", store});
    ASSERT_TRUE(sim.waitForStarted());
    // Once the survivor has stored a third of the fleet's records, the other dies.
    for (int i = 0; i < 600 && sim.state() == QProcess::Running; ++i) {
        const QStringList count = PostgresServer::rows(store, QStringLiteral("select count(*) from log_feed"));
        if (!count.isEmpty() && count.front().toInt() >= kKiosks * kRecords / 3) {
            break;
        }
        QThread::msleep(50);
    }
    ASSERT_EQ(sim.state(), QProcess::Running) << "the run ended before the instance could die";
    doomed.kill();

    ASSERT_TRUE(sim.waitForFinished(120000));
    const QByteArray out = sim.readAllStandardOutput().trimmed();
    EXPECT_EQ(sim.exitCode(), 0) << out.toStdString() << sim.readAllStandardError().toStdString();
    const QJsonObject report = QJsonDocument::fromJson(out.mid(out.lastIndexOf('\n') + 1)).object();
    EXPECT_EQ(report.value("failed_requests").toInt(), 0);
    EXPECT_EQ(report.value("records_stored").toInteger(), kKiosks * kRecords);
    EXPECT_EQ(PostgresServer::rows(store, QStringLiteral("select count(*) from (select 1 from log_feed group by"
                                                         " token_fingerprint, created_on, entity_id"
                                                         " having count(*) > 1) twice")),
              QStringList{"0"});
    // Requests in the dead instance's hands went on to the survivor.
    const QString handedOn = doomed.url().mid(7) + QStringLiteral(", ") + survivor.url().mid(7);
    EXPECT_TRUE(proxy.accessLog().contains(handedOn)) << proxy.accessLog().left(2000).toStdString();
    // Every kiosk's report reached the store, whichever instance took it.
    EXPECT_EQ(PostgresServer::rows(store, QStringLiteral("select count(*) from kiosk_reports")), QStringList{"50"});
}

}  // namespace
}  // namespace kivo::test
