// The Matomo backend of the tracker and its queue on disk, against a
// loopback server that checks the requests as Matomo would read them.

#include "platform/core/AnalyticsQueue.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "platform/core/UserDefaults.h"
#include "tests/platform/MatomoValidator.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QUrlQuery>

#include <csignal>

namespace kivo::test {
namespace {

using Hit = QMap<QString, QString>;

// Splits one entry of the bulk request into its decoded fields. The leading question mark is cut
// off first, or it would become part of the first field's name. If a name occurs twice, the last
// value stays.
Hit parseHit(const QString& request)
{
    Hit hit;
    const QUrlQuery query(request.mid(request.startsWith(QLatin1Char('?')) ? 1 : 0));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        hit.insert(name, value);
    }
    return hit;
}

// A Matomo tracking endpoint: takes bulk requests and keeps the hits of the
// requests it answered with success, in order. It can be told to fail.
class MatomoServer {
public:
    // HoldAfterFirst accepts the first request and holds every later one.
    enum class Mode { Accept, Status500, NotSuccess, Slow, Hold, HoldAfterFirst };

    // The handler uses the members through this, which works because server_ is declared last:
    // they exist before it can take a request and are destroyed after it.
    MatomoServer()
        : server_([this](const httplib::Request& req, httplib::Response& res) { answer(req, res); })
    {
    }
    // Opens the gate before the members go, so that a request still waiting in answer() can
    // finish.
    ~MatomoServer() { gate_.open(); }

    QString endpoint() const { return server_.url() + QStringLiteral("/matomo.php"); }
    // May be called while requests are being answered. A request reads the mode once, so one that
    // is already held still ends with status 500.
    void setMode(Mode mode) { mode_ = mode; }
    void setSite(const QString& site) { site_ = site; }
    QList<Hit> accepted() const
    {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    // Counts a request as soon as it has arrived, even while it is held, and the tests rely on
    // this to see that a send is under way.
    int requestCount() const { return server_.requestCount(); }
    QList<RecordingServer::Seen> requests() const { return server_.requests(); }
    void release() { gate_.open(); }

private:
    // Runs on the server's side for each bulk request: parses and checks the hits, then answers as
    // the mode says. The failing modes return before the hits are stored, so accepted() holds only
    // those of requests given the success answer, even if that answer came too late for the
    // sender.
    void answer(const httplib::Request& req, httplib::Response& res)
    {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        QList<Hit> hits;
        // Goes by the presence of the token, not by its value; a test that cares about the value
        // reads it from the request.
        const bool authenticated = body.contains(QStringLiteral("token_auth"));
        for (const QJsonValue request : body.value(QStringLiteral("requests")).toArray()) {
            hits.append(parseHit(request.toString()));
            // Whatever this server is told to do, the hit is one Matomo would take.
            EXPECT_EQ(MatomoValidator::problemWith(hits.last(), site_, authenticated,
                                                   QDateTime::currentSecsSinceEpoch()),
                      QString());
        }
        Mode mode = mode_.load();
        if (mode == Mode::HoldAfterFirst) {
            // The counter moves only in this mode. The first request finds 0 and is accepted, the
            // second finds 1 and is held, as are those after it.
            mode = answered_++ == 0 ? Mode::Accept : Mode::Hold;
        }
        switch (mode) {
        case Mode::Status500:
            res.status = 500;
            res.set_content("<html>down</html>", "text/html");
            return;
        case Mode::NotSuccess:
            res.set_content("<html>a login page</html>", "text/html");
            return;
        case Mode::Slow:
            // Only delays: the hits are still accepted below, although the sender has given up
            // waiting and will send them again.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            break;
        case Mode::Hold:
            gate_.wait();
            res.status = 500;  // never answered in time: the sender was killed meanwhile
            return;
        case Mode::Accept:
        // Replaced by Accept or Hold above, and listed here so that the switch names every mode.
        case Mode::HoldAfterFirst:
            break;
        }
        {
            std::lock_guard lock(mutex_);
            // The hits of a request are added in one step, so a test that polls accepted() does
            // not see half a batch.
            accepted_.append(hits);
        }
        res.set_content(QStringLiteral(R"({"status":"success","tracked":%1,"invalid":0})").arg(hits.size()).toStdString(),
                        "application/json");
    }

    std::atomic<Mode> mode_{Mode::Accept};
    QString site_ = QStringLiteral("3");  // set before the first request
    std::atomic<int> answered_{0};
    // Mutable because accepted() is const and still has to take the lock.
    mutable std::mutex mutex_;
    QList<Hit> accepted_;
    Gate gate_;
    // Declared last, so it is destroyed first, while the gate, the mutex and the list that its
    // handler uses still exist.
    RecordingServer server_;
};

class AnalyticsTest : public ScratchEnvironment {
protected:
    QString queuePath() const { return documentsFile(QStringLiteral("analytics-queue")); }

    MatomoAnalyticsTracker::Settings settingsFor(const MatomoServer& server) const
    {
        MatomoAnalyticsTracker::Settings settings = testTrackerSettings(server.endpoint(), queuePath());
        // A fixed token, unlike one that is looked up; the first test expects to find it in the
        // bulk body.
        settings.tokenAuth = QStringLiteral("matomo-token-5e1f");
        return settings;
    }
};

TEST_F(AnalyticsTest, HitsReachTheServerWithTheirFieldsInBulkAndLeaveTheQueue)
{
    MatomoServer server;
    server.setMode(MatomoServer::Mode::Hold);  // the first request waits, so later hits gather
    MatomoAnalyticsTracker tracker(settingsFor(server));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    tracker.sendScreenView(QStringLiteral("Direct Search"));
    // The three calls below come while this request is held, which is what makes them gather into
    // one batch.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    // Only one of the two parameters has a dimension assigned to it. The other must be left out
    // without an error, which the count of dimension fields checks further down.
    tracker.sendEvent(QStringLiteral("brand_search"), QStringLiteral("brand_search"), QStringLiteral("brand_search"),
                      {{QStringLiteral("brand_name"), QStringLiteral("Maison & Fils")},
                       {QStringLiteral("unmapped"), QStringLiteral("x")}});
    tracker.sendEvent(QStringLiteral("ui_action"), QStringLiteral("out_of_stock"), QStringLiteral("Nuit d'été"));
    tracker.sendException(QStringLiteral("boom"), AnalyticsTracker::Severity::Fatal);
    // The mode changes before the gate opens. The other way round, the retry could arrive while
    // the mode is still Hold, and there would be a third request.
    server.setMode(MatomoServer::Mode::Accept);
    server.release();
    ASSERT_TRUE(waitFor([&] { return server.accepted().size() == 4; }));
    // A wait of its own, because the server stores the hits before its answer has reached the
    // tracker, and the queue lets go of them only after that.
    ASSERT_TRUE(waitFor([&] { return tracker.queue().size() == 0; }));

    // The first request failed (held, then 500); the second carried all four.
    const QList<RecordingServer::Seen> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    const RecordingServer::Seen& bulk = requests.last();
    EXPECT_EQ(bulk.method, "POST");
    EXPECT_EQ(bulk.path, "/matomo.php");
    EXPECT_EQ(bulk.headers.at("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(bulk.body)).object();
    EXPECT_EQ(body.value("token_auth").toString(), "matomo-token-5e1f");
    EXPECT_EQ(body.value("requests").toArray().size(), 4);

    const QList<Hit> hits = server.accepted();
    for (const Hit& hit : hits) {
        EXPECT_EQ(hit.value("idsite"), "3");
        EXPECT_EQ(hit.value("rec"), "1");
        EXPECT_EQ(hit.value("_id"), "00aa11bb22cc33dd");
        // The time is that at which the hit was made, so it has to lie between the start of the
        // test and now.
        EXPECT_GE(hit.value("cdt").toLongLong(), before);
        EXPECT_LE(hit.value("cdt").toLongLong(), QDateTime::currentSecsSinceEpoch());
        // Nothing that could name a customer, nor the token inside a hit.
        for (const char* absent : {"uid", "cip", "token_auth", "_cvar", "lang"}) {
            EXPECT_FALSE(hit.contains(QLatin1String(absent))) << absent;
        }
    }
    EXPECT_EQ(hits[0].value("action_name"), "Direct Search");
    // Still encoded after one decoding, because the address is encoded once as an address and once
    // more as a field: the request carries Direct%2520Search.
    EXPECT_EQ(hits[0].value("url"), "app://kivo/Direct%20Search");
    EXPECT_FALSE(hits[0].contains("e_c"));
    EXPECT_EQ(hits[1].value("e_c"), "brand_search");
    EXPECT_EQ(hits[1].value("e_a"), "brand_search");
    EXPECT_EQ(hits[1].value("e_n"), "brand_search");
    // The ampersand arrives only if it was escaped; left bare, it would end the field after
    // Maison.
    EXPECT_EQ(hits[1].value("dimension1"), "Maison & Fils");
    // The event has no address of its own and takes that of the screen shown last.
    EXPECT_EQ(hits[1].value("url"), "app://kivo/Direct%20Search");
    EXPECT_FALSE(hits[1].contains("action_name"));
    EXPECT_EQ(hits[1].keys().filter("dimension").size(), 1);
    EXPECT_EQ(hits[2].value("e_n"), QStringLiteral("Nuit d'été"));
    // An exception travels as an event, with the severity as its action and the message as its
    // name.
    EXPECT_EQ(hits[3].value("e_c"), "exception");
    EXPECT_EQ(hits[3].value("e_a"), "fatal");
    EXPECT_EQ(hits[3].value("e_n"), "boom");
}

// The same 30 hits meet three kinds of failure. None may shorten the queue, and a new tracker on
// the same file must deliver them all, in order, once the server behaves.
TEST_F(AnalyticsTest, AFailingOrSlowServerLeavesTheQueueWhole)
{
    struct Case {
        const char* name;
        MatomoServer::Mode mode;
    };
    const Case cases[] = {
        {"status 500", MatomoServer::Mode::Status500},
        {"a 200 that is not Matomo's success", MatomoServer::Mode::NotSuccess},
        {"slower than the transfer time-out", MatomoServer::Mode::Slow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scratch directory, so what the previous one left behind is removed.
        QFile::remove(queuePath());
        QFile::remove(queuePath() + ".sent");
        MatomoServer server;
        server.setMode(c.mode);
        {
            MatomoAnalyticsTracker tracker(settingsFor(server));
            for (int i = 0; i < 30; ++i) {
                tracker.sendScreenView(QStringLiteral("Screen %1").arg(i));
            }
            // A third request means that the tracker has come back after failures, so the queue is
            // checked after real retries and not before the first attempt ended.
            ASSERT_TRUE(waitFor([&] { return server.requestCount() >= 3; }));
            EXPECT_EQ(tracker.queue().size(), 30);
        }
        // Kept across a restart too; once the server takes them, each arrives once.
        server.setMode(MatomoServer::Mode::Accept);
        MatomoAnalyticsTracker tracker(settingsFor(server));
        EXPECT_EQ(tracker.queue().size(), 30);
        ASSERT_TRUE(waitFor([&] { return tracker.queue().size() == 0; }));
        // A server that takes a request but answers after the time-out has
        // it sent again: only the answered requests count as delivered.
        QList<Hit> hits = server.accepted();
        if (c.mode == MatomoServer::Mode::Slow) {
            QSet<QString> seen;
            // Keeps the first arrival of each screen and drops the repeats. Only the slow case may
            // do this; in the others a repeat is an error and must show in the count.
            hits.removeIf([&](const Hit& hit) {
                const bool repeat = seen.contains(hit.value("action_name"));
                seen.insert(hit.value("action_name"));
                return repeat;
            });
        }
        ASSERT_EQ(hits.size(), 30);
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(hits[i].value("action_name"), QStringLiteral("Screen %1").arg(i));
        }
    }
}

// The sender is killed while its second request is open. The first batch was answered and must not
// come again; everything else must still be in the file.
TEST_F(AnalyticsTest, AKioskKilledMidSendSendsTheRestAtItsNextStartWithNoHitTwice)
{
    MatomoServer server;
    // The first bulk request is accepted; the next is held until the sender
    // has been killed, so its answer never arrives.
    server.setMode(MatomoServer::Mode::HoldAfterFirst);
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.start(QStringLiteral(KIVO_ANALYTICS_SENDER), {queuePath(), server.endpoint(), "250"});
    ASSERT_TRUE(sender.waitForStarted(5000));
    QByteArray out;
    // The second request is sent after the first was answered, so at this point one batch is
    // delivered and another is waiting for its answer.
    ASSERT_TRUE(waitFor([&] {
        out += sender.readAllStandardOutput();
        return out.contains("queued") && server.requestCount() >= 2;
    }));
    ::kill(static_cast<pid_t>(sender.processId()), SIGKILL);
    ASSERT_TRUE(sender.waitForFinished(5000));
    // The held request now ends with status 500 and adds nothing to the accepted hits, so the
    // number read next is that of the first batch.
    server.release();
    const int acceptedBefore = static_cast<int>(server.accepted().size());
    // Guards the setup: with none or all of the hits delivered, the kill would not have come in
    // the middle and the rest would prove nothing.
    EXPECT_GT(acceptedBefore, 0);
    EXPECT_LT(acceptedBefore, 250);

    server.setMode(MatomoServer::Mode::Accept);
    MatomoAnalyticsTracker::Settings settings = settingsFor(server);
    settings.batchSize = 100;
    MatomoAnalyticsTracker tracker(settings);
    // The delivered batch must be marked on disk before the kill. Had the first request carried
    // ten hits, 240 would be waiting here.
    EXPECT_EQ(tracker.queue().size(), 250 - acceptedBefore);
    ASSERT_TRUE(waitFor([&] { return tracker.queue().size() == 0; }));
    QSet<QString> names;
    for (const Hit& hit : server.accepted()) {
        names.insert(hit.value("action_name"));
    }
    // The full count shows that no hit came twice and the names show that none is missing.
    EXPECT_EQ(server.accepted().size(), 250);
    EXPECT_EQ(names.size(), 250);
}

TEST_F(AnalyticsTest, TheQueueSurvivesATornLineAndKeepsItsBound)
{
    {
        AnalyticsQueue queue(queuePath(), 100);
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(queue.append("?hit=" + QByteArray::number(i)));
        }
        // Acknowledging a sequence number removes that hit and the ones before it: the second
        // oldest is named here, and hits 3, 4 and 5 remain.
        queue.acknowledge(queue.oldest(2).last().sequence);
        EXPECT_EQ(queue.size(), 3);
    }
    // A power cut in the middle of the sixth hit.
    QFile file(queuePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A line is a sequence number, a space and the hit. This one has no line end, and that is how
    // the queue can tell that it was cut.
    file.write("6 ?hit=6-but-cut");
    file.close();
    {
        AnalyticsQueue queue(queuePath(), 100);
        // Asks for more than there is and gets what there is; the torn hit is not among them.
        const QList<AnalyticsQueue::Hit> waiting = queue.oldest(10);
        ASSERT_EQ(waiting.size(), 3);
        EXPECT_EQ(waiting[0].payload, "?hit=3");
        EXPECT_EQ(waiting[2].payload, "?hit=5");
        // The next hit is whole, not glued to the torn one.
        ASSERT_TRUE(queue.append("?hit=7"));
        EXPECT_EQ(queue.oldest(10).last().payload, "?hit=7");
    }
    AnalyticsQueue reopened(queuePath(), 100);
    // Three hits that were waiting and the new one. The torn line does not come back after a
    // second opening either.
    EXPECT_EQ(reopened.size(), 4);
    EXPECT_EQ(reopened.oldest(10).last().payload, "?hit=7");
    // The file must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(queuePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    LogCapture log;
    // With a bound of 50, the 51st hit makes the queue drop a tenth, 5 hits, and then goes in: 50
    // - 5 + 1 = 46, with n=5 as the oldest.
    AnalyticsQueue bounded(documentsFile("bounded-queue"), 50);
    for (int i = 0; i < 51; ++i) {
        ASSERT_TRUE(bounded.append("?n=" + QByteArray::number(i)));
    }
    // The oldest tenth went, and the log says how many.
    EXPECT_EQ(bounded.size(), 46);
    EXPECT_EQ(bounded.dropped(), 5);
    EXPECT_EQ(bounded.oldest(1).first().payload, "?n=5");
    EXPECT_TRUE(log.contains(QStringLiteral("dropped the 5 oldest")));
    // Opened while the first queue is still open, so the drop has to be in the file already and
    // not wait for the queue to close.
    AnalyticsQueue boundedAgain(documentsFile("bounded-queue"), 50);
    EXPECT_EQ(boundedAgain.size(), 46);
}

TEST_F(AnalyticsTest, AHitThatCannotBeWrittenIsReportedAndLeavesNoHalfLine)
{
    AnalyticsQueue queue(queuePath(), 1000);
    // 3013 bytes: one such hit fits under the limit of 4096 together with the small one, but two
    // do not.
    const QByteArray big = "?action_name=" + QByteArray(3000, 'x');
    ASSERT_TRUE(queue.append("?hit=1"));
    {
        // The file may not grow past 4 KB, as on a full disk: the second
        // large hit fails part-way through its line.
        FileSizeLimit limit(4096);
        EXPECT_TRUE(queue.append(big));
        // The failure is returned to the caller, and the part of the line that did get written
        // must be taken back.
        EXPECT_FALSE(queue.append(big));
    }
    EXPECT_EQ(queue.size(), 2);
    // The limit ended with the block above, so this works again. It has to start on a line of its
    // own, or it would be lost together with the broken one.
    ASSERT_TRUE(queue.append("?hit=3"));
    AnalyticsQueue reopened(queuePath(), 1000);
    const QList<AnalyticsQueue::Hit> waiting = reopened.oldest(10);
    ASSERT_EQ(waiting.size(), 3);
    EXPECT_EQ(waiting[0].payload, "?hit=1");
    // Compared in full, so a large hit that was cut or mixed with the failed one is noticed.
    EXPECT_EQ(waiting[1].payload, big);
    EXPECT_EQ(waiting[2].payload, "?hit=3");
}

TEST_F(AnalyticsTest, TheConfigurationChoosesTheBackend)
{
    // Uses the same queue path for each call, so the trackers made in the loop below share one
    // file, as two starts of a kiosk would.
    auto make = [&](const QVariantMap& configuration) {
        return MatomoAnalyticsTracker::fromConfiguration(configuration, queuePath());
    };
    LogCapture log;
    EXPECT_EQ(make({}), nullptr);
    // An empty address means the same as none: there is no tracker.
    EXPECT_EQ(make({{Configuration::kAnalyticsUrl, QString()}}), nullptr);
    EXPECT_EQ(make({{Configuration::kAnalyticsUrl, "https://stats.example/matomo.php"}}), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("analytics_site_id is missing")));
    // The site id is given here, so it is the address that is turned down: a file address is not
    // one to send hits to.
    EXPECT_EQ(make({{Configuration::kAnalyticsUrl, "file:///etc/passwd"}, {Configuration::kAnalyticsSiteId, 1}}),
              nullptr);

    MatomoServer server;
    // Set before the first request, because the server checks each hit against this site and reads
    // it without a lock.
    server.setSite(QStringLiteral("12"));
    // The token comes from the user defaults; the configuration below does not contain it.
    UserDefaults::standard().setObject(MatomoAnalyticsTracker::kTokenKey, QStringLiteral("provisioned-token"));
    const QVariantMap configuration{{Configuration::kAnalyticsUrl, server.endpoint()},
                                    {Configuration::kAnalyticsSiteId, 12},
                                    {Configuration::kAnalyticsDimensions, QVariantMap{{"brand_name", 4}}}};
    QString visitor;
    for (int start = 0; start < 2; ++start) {
        // Lives for one pass of the loop, so the second pass is a restart with the same defaults
        // and queue file.
        auto tracker = make(configuration);
        ASSERT_NE(tracker, nullptr);
        tracker->sendEvent("brand_search", "brand_search", "brand_search", {{"brand_name", "Orvelle"}});
        // Waits for the queue as well as for the hit. Otherwise the tracker could end before it
        // has noted the answer, and the next start would send the hit again.
        ASSERT_TRUE(waitFor([&] { return server.accepted().size() == start + 1 && tracker->queue().size() == 0; },
                            15000));
        const Hit hit = server.accepted().last();
        EXPECT_EQ(hit.value("idsite"), "12");
        // The configuration maps brand_name to 4, and that number becomes part of the field's
        // name.
        EXPECT_EQ(hit.value("dimension4"), "Orvelle");
        // Matomo takes a visitor id of exactly 16 hexadecimal characters.
        EXPECT_EQ(hit.value("_id").size(), 16);
        // One visitor id per kiosk, kept from one start to the next.
        if (start == 1) {
            EXPECT_EQ(hit.value("_id"), visitor);
        }
        visitor = hit.value("_id");
    }
    const QJsonObject body =
        QJsonDocument::fromJson(QByteArray::fromStdString(server.requests().last().body)).object();
    EXPECT_EQ(body.value("token_auth").toString(), "provisioned-token");
}

}  // namespace
}  // namespace kivo::test
