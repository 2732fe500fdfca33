#pragma once

#include "platform/core/MatomoAnalyticsTracker.h"
#include "tests/sync/SyncTestSupport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kivo::test {

// A Matomo tracking endpoint on loopback that holds requests to the rules
// Matomo publishes for its tracking and bulk-tracking API, rather than to what
// our tracker happens to send:
// - a bulk request is a POST whose body is a JSON object with a non-empty
//   array "requests" of query strings and, optionally, a text "token_auth";
//   anything else is answered 400; a token_auth that is not the site's is
//   answered 400 too;
// - each hit names only published parameters, has idsite (the site's) and
//   rec=1, apiv=1 and a 16-hex-digit _id where given, e_c and e_a both
//   non-empty for an event, a number for e_v, dimension<N> with a number N;
// - cdt is a UNIX time or "YYYY-MM-DD HH:MM:SS" (UTC); one more than 24 hours
//   old needs the token;
// - the answer is {"status":"success","tracked":T,"invalid":I}, and in answer
//   to an authenticated request also "invalid_indices".
// Tracked hits are kept in the order they came.
//
// Threads: the server answers on its own threads; every method may be called
// from the test's.
class MatomoValidator {
public:
    using Hit = QMap<QString, QString>;
    // TrackThenHold tracks the hits of a request, then holds its answer until
    // release(): the sender is killed before it learns they arrived.
    enum class Mode { Accept, Unavailable, TrackThenHold };

    MatomoValidator(QString siteId, QString token);
    ~MatomoValidator();

    QString endpoint() const;
    void setMode(Mode mode) { mode_ = mode; }
    // Lets every held answer go; later requests are held again.
    void release();
    QList<Hit> tracked() const;
    // Why each refused hit was refused, in order.
    QStringList refusals() const;
    int requestCount() const { return server_.requestCount(); }
    QList<RecordingServer::Seen> requests() const { return server_.requests(); }

    // Why Matomo would refuse `hit`, or a null text when it would track it.
    static QString problemWith(const Hit& hit, const QString& siteId, bool authenticated, qint64 now);
    static Hit parse(const QString& request);

private:
    void answer(const httplib::Request& req, httplib::Response& res);

    const QString siteId_;
    const QString token_;
    std::atomic<Mode> mode_{Mode::Accept};
    mutable std::mutex mutex_;
    QList<Hit> tracked_;
    QStringList refusals_;
    std::condition_variable released_;
    int releases_ = 0;
    RecordingServer server_;
};

// A tracker's settings for a test server at `endpoint`: site 3, the visitor
// 00aa11bb22cc33dd, no gathering delay and short retries.
inline MatomoAnalyticsTracker::Settings testTrackerSettings(const QString& endpoint, const QString& queuePath)
{
    MatomoAnalyticsTracker::Settings settings;
    settings.endpoint = endpoint;
    settings.siteId = QStringLiteral("3");
    settings.visitorId = QStringLiteral("00aa11bb22cc33dd");
    settings.queuePath = queuePath;
    settings.dimensions = MatomoAnalyticsTracker::defaultDimensions();
    settings.flushDelay = std::chrono::milliseconds(0);
    settings.retryDelay = std::chrono::milliseconds(50);
    settings.maxRetryDelay = std::chrono::milliseconds(200);
    settings.transferTimeout = std::chrono::milliseconds(300);
    return settings;
}

}  // namespace kivo::test
