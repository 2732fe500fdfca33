// The Matomo tracker fed from several threads while its sender runs: every
// hit arrives once. Runs under ThreadSanitizer too, so the server keeps what
// it saw in standard containers of its own thread's making.

#include "platform/core/MatomoAnalyticsTracker.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kivo::test {
namespace {

TEST(AnalyticsConcurrencyTest, HitsFromManyThreadsArriveOnceEach)
{
    // The mutex and the two results are declared before the server, so they outlive it and its
    // handler cannot touch them after their end.
    std::mutex mutex;
    std::set<std::string> names;
    int hits = 0;
    RecordingServer server([&](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        const QJsonArray requests = body.value(QStringLiteral("requests")).toArray();
        {
            std::lock_guard lock(mutex);
            for (const QJsonValue request : requests) {
                const QString text = request.toString();
                const qsizetype at = text.indexOf(QLatin1String("action_name="));
                // Keeps the piece from the parameter name up to the next ampersand, such as
                // action_name=T2-17, which is different for each of the 400 hits.
                names.insert(text.mid(at, text.indexOf(QLatin1Char('&'), at) - at).toStdString());
                ++hits;
            }
        }
        res.set_content(R"({"status":"success"})", "application/json");
    });

    QTemporaryDir scratch;
    MatomoAnalyticsTracker::Settings settings;
    settings.endpoint = server.url() + QStringLiteral("/matomo.php");
    settings.siteId = QStringLiteral("1");
    settings.visitorId = QStringLiteral("0011223344556677");
    settings.queuePath = scratch.filePath(QStringLiteral("analytics-queue"));
    settings.flushDelay = std::chrono::milliseconds(1);
    settings.batchSize = 25;
    auto tracker = std::make_unique<MatomoAnalyticsTracker>(settings);

    std::vector<std::thread> screens;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop changes it; the tracker can be a reference
        // because the threads are joined before it is reset.
        screens.emplace_back([&tracker, t] {
            for (int i = 0; i < 100; ++i) {
                tracker->sendScreenView(QStringLiteral("T%1-%2").arg(t).arg(i));
            }
        });
    }
    for (std::thread& thread : screens) {
        thread.join();
    }
    EXPECT_TRUE(waitFor([&] { return tracker->queue().size() == 0; }, 20000));
    tracker.reset();  // stops the sender
    // The server still exists here, so its results are read under the same mutex that its handler
    // writes them with.
    std::lock_guard lock(mutex);
    // Both numbers are needed: a lost hit lowers the count of names, while a hit sent twice raises
    // only the count of hits.
    EXPECT_EQ(hits, 400);
    EXPECT_EQ(names.size(), 400u);
}

}  // namespace
}  // namespace kivo::test
