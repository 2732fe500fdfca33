// Delivery of the Matomo tracker's hits to a validator that holds them to
// Matomo's published tracking rules: old hits wait for the token instead of
// being refused and lost, refused hits are counted, batches are small, and a
// screen's events follow its page view under its address.

#include "platform/core/AnalyticsQueue.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "tests/platform/MatomoValidator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <csignal>

namespace kivo::test {
namespace {

using Hit = MatomoValidator::Hit;

const QString kSite = QStringLiteral("3");
const QString kToken = QStringLiteral("matomo-token-5e1f");

// A hit as the tracker queues it, for a screen seen at `time`.
QByteArray screenHit(const QString& name, qint64 time)
{
    // Written out by hand so that a test can choose the age of a hit, which the tracker would
    // stamp with the present. The name is percent-encoded, so Screen 96 travels as Screen%2096.
    // Taking rand from the time keeps it different for hits half an hour apart over two days.
    return "?idsite=3&rec=1&apiv=1&_id=00aa11bb22cc33dd&cdt=" + QByteArray::number(time) +
           "&send_image=0&rand=" + QByteArray::number(time % 100000) +
           "&action_name=" + QUrl::toPercentEncoding(name) + "&url=app%3A%2F%2Fkivo%2F" + QUrl::toPercentEncoding(name);
}

// Fixture whose token can change while a tracker runs: the tracker asks for it through a callback,
// and setToken() replaces what the next call returns.
class AnalyticsDelivery : public ScratchEnvironment {
protected:
    QString queuePath() const { return documentsFile(QStringLiteral("analytics-queue")); }

    MatomoAnalyticsTracker::Settings settingsFor(const MatomoValidator& server)
    {
        MatomoAnalyticsTracker::Settings settings = testTrackerSettings(server.endpoint(), queuePath());
        // The callback holds a pointer to the fixture, so a tracker must not outlive it; the
        // trackers here are locals of the test bodies. It takes the lock because the test may set
        // the token while the tracker is sending.
        settings.tokenSource = [this] {
            std::lock_guard lock(tokenMutex_);
            return token_;
        };
        settings.transferTimeout = std::chrono::milliseconds(2000);
        return settings;
    }

    void setToken(const QString& token)
    {
        std::lock_guard lock(tokenMutex_);
        token_ = token;
    }

    // Keeps order and repeats, so the size of the list shows hits that arrived twice, which a set
    // would hide.
    static QStringList names(const QList<Hit>& hits)
    {
        QStringList out;
        for (const Hit& hit : hits) {
            out.append(hit.value("action_name"));
        }
        return out;
    }

    std::mutex tokenMutex_;
    // Null at the start of each test, which is the state of a kiosk that has not been given a
    // token.
    QString token_;
};

TEST_F(AnalyticsDelivery, TwoDaysOfQueuedHitsWaitForTheTokenAndAllArriveOnce)
{
    // A weekend without the server: a hit every half hour for two days.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QStringList made;
    {
        // The queue is closed at the end of this block, before the tracker opens the same file.
        AnalyticsQueue queue(queuePath(), 10000);
        for (int i = 96; i >= 1; --i) {
            made.append(QStringLiteral("Screen %1").arg(i));
            // Ten minutes off the half hours, so no hit sits on the 23-hour line.
            ASSERT_TRUE(queue.append(screenHit(made.last(), now - i * 1800 + 600)));
        }
    }
    // The age of hit i is i * 1800 - 600 seconds, and 23 hours are 82800. Hit 46 is 82200 seconds
    // old, just young enough, and hit 47 is 84000, so 46 hits can go without a token. The test has
    // ten minutes before hit 46 crosses the line.
    const int young = 46;  // the hits of the last 23 hours
    MatomoValidator server(kSite, kToken);
    LogCapture log;
    MatomoAnalyticsTracker tracker(settingsFor(server));
    // The queue empties although only 46 hits were delivered, because the other 50 are moved to
    // held() and no longer block the young ones.
    ASSERT_TRUE(waitFor([&] { return tracker.queue().size() == 0 && server.tracked().size() == young; }));
    EXPECT_EQ(tracker.held().size(), 96 - young);
    EXPECT_TRUE(server.refusals().isEmpty()) << server.refusals().join("; ").toStdString();
    EXPECT_TRUE(tracker.status().contains("kivo --set-analytics-token")) << tracker.status().toStdString();
    EXPECT_TRUE(log.contains("kivo --set-analytics-token"));

    // The tracker is not restarted: it has to notice the new token by itself and then send what it
    // held.
    setToken(kToken);
    ASSERT_TRUE(waitFor([&] { return tracker.held().size() == 0; }));
    EXPECT_TRUE(server.refusals().isEmpty()) << server.refusals().join("; ").toStdString();
    const QStringList arrived = names(server.tracked());
    // Ninety-six arrivals and the same set of names together mean that each hit came exactly once.
    EXPECT_EQ(arrived.size(), 96);
    EXPECT_EQ(QSet<QString>(arrived.begin(), arrived.end()), QSet<QString>(made.begin(), made.end()));
    EXPECT_EQ(tracker.rejected(), 0);
    // Small batches, and the old hits only ever with the token.
    for (const RecordingServer::Seen& request : server.requests()) {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        EXPECT_LE(body.value("requests").toArray().size(), 10);
        for (const QJsonValue hit : body.value("requests").toArray()) {
            const qint64 age = now - MatomoValidator::parse(hit.toString()).value("cdt").toLongLong();
            EXPECT_TRUE(age < 23 * 3600 || body.value("token_auth").toString() == kToken);
        }
    }
}

// One bad hit sits between two good ones in the same queue. It must not take its neighbours with
// it, nor stay and be offered again, whether or not the answer tells which hit was at fault.
TEST_F(AnalyticsDelivery, OnlyHitsRefusedForTheirContentAreDroppedAndCounted)
{
    const struct {
        const char* name;
        QString token;  // with a token Matomo says which hits it refused
    } cases[] = {{"with the token", kToken}, {"without a token", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scratch directory is shared by the cases of one test, so both files of the previous
        // case are removed to start from an empty queue.
        QFile::remove(queuePath());
        QFile::remove(queuePath() + ".sent");
        setToken(c.token);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        {
            AnalyticsQueue queue(queuePath(), 100);
            ASSERT_TRUE(queue.append(screenHit("Before", now - 60)));
            // An event with an empty category, which the validator refuses for its content. All
            // three hits are about a minute old, so age plays no part.
            ASSERT_TRUE(queue.append("?idsite=3&rec=1&cdt=" + QByteArray::number(now - 50) + "&e_c=&e_a=tap"));
            ASSERT_TRUE(queue.append(screenHit("After", now - 40)));
        }
        MatomoValidator server(kSite, kToken);
        MatomoAnalyticsTracker tracker(settingsFor(server));
        ASSERT_TRUE(waitFor([&] { return tracker.queue().size() == 0; }));
        EXPECT_EQ(names(server.tracked()), (QStringList{"Before", "After"}));
        // The list holds a single refusal, so the bad hit was refused once and not tried again,
        // even in the case without a token.
        EXPECT_EQ(server.refusals(), QStringList{"an event needs e_c and e_a"});
        EXPECT_EQ(tracker.rejected(), 1);
        EXPECT_EQ(tracker.held().size(), 0);
        EXPECT_TRUE(tracker.status().contains("1 refused")) << tracker.status().toStdString();
    }
}

TEST_F(AnalyticsDelivery, EventsFollowTheirScreensPageViewUnderItsAddressEachWithItsOwnRand)
{
    MatomoValidator server(kSite, kToken);
    setToken(kToken);
    MatomoAnalyticsTracker tracker(settingsFor(server));
    tracker.sendScreenView(QStringLiteral("Fragrance View"));
    tracker.sendEvent(QStringLiteral("fragrance_viewed"), QStringLiteral("fragrance_viewed"),
                      QStringLiteral("fragrance_viewed"), {{QStringLiteral("fragrance_name"), QStringLiteral("Iris")}});
    // The second screen shows that the address moves on with the page view; with one screen, an
    // address that never changed would pass as well.
    tracker.sendScreenView(QStringLiteral("Not Stocked"));
    tracker.sendEvent(QStringLiteral("ui_action"), QStringLiteral("out_of_stock"), QStringLiteral("Iris"));
    // Fatal on failure, since the hits are then read by fixed index.
    ASSERT_TRUE(waitFor([&] { return server.tracked().size() == 4; }));
    const QList<Hit> hits = server.tracked();
    EXPECT_TRUE(server.refusals().isEmpty()) << server.refusals().join("; ").toStdString();
    EXPECT_EQ(hits[0].value("action_name"), "Fragrance View");
    EXPECT_EQ(hits[1].value("e_c"), "fragrance_viewed");
    EXPECT_EQ(hits[1].value("url"), hits[0].value("url"));
    EXPECT_EQ(hits[2].value("action_name"), "Not Stocked");
    EXPECT_EQ(hits[3].value("url"), hits[2].value("url"));
    QSet<QString> rands;
    for (const Hit& hit : hits) {
        EXPECT_FALSE(hit.value("rand").isEmpty());
        rands.insert(hit.value("rand"));
    }
    EXPECT_EQ(rands.size(), 4);
}

TEST_F(AnalyticsDelivery, EachKillDuringASendResendsAtMostOneBatch)
{
    // Every kill lands after the server tracked a batch and before its answer.
    MatomoValidator server(kSite, kToken);
    // The server records the batch and then keeps its answer back, so the sender cannot know that
    // the hits have arrived.
    server.setMode(MatomoValidator::Mode::TrackThenHold);
    const int made = 60;
    const int kills = 5;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        // Counted before the start, so that the wait below ends on a batch of this round and not
        // on an earlier one.
        const int before = static_cast<int>(server.tracked().size());
        QProcess sender;
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start(QStringLiteral(KIVO_ANALYTICS_SENDER),
                     {queuePath(), server.endpoint(), QString::number(round == 0 ? made : 0)});
        ASSERT_TRUE(sender.waitForStarted(5000));
        QByteArray out;
        ASSERT_TRUE(waitFor([&] {
            // Output may come in pieces, so it is collected. The word is printed after the last
            // screen was handed over, so the kill cannot cut the making of the 60 hits short.
            out += sender.readAllStandardOutput();
            return out.contains("queued") && server.tracked().size() > before;
        }));
        ::kill(static_cast<pid_t>(sender.processId()), SIGKILL);
        ASSERT_TRUE(sender.waitForFinished(5000));
        // Lets go of the request held for the dead process before the next round begins.
        server.release();
    }
    server.setMode(MatomoValidator::Mode::Accept);
    MatomoAnalyticsTracker tracker(settingsFor(server));
    ASSERT_TRUE(waitFor([&] { return tracker.queue().size() == 0; }));
    const QStringList arrived = names(server.tracked());
    // Distinct names, so this finds lost hits and ignores those sent again.
    EXPECT_EQ(QSet<QString>(arrived.begin(), arrived.end()).size(), made);
    // Each kill may repeat the one batch that was under way, at most ten hits, which allows 60 + 5
    // * 10 = 110 arrivals.
    EXPECT_LE(arrived.size(), made + kills * 10);
}

}  // namespace
}  // namespace kivo::test
