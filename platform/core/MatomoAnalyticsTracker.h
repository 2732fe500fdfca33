#pragma once

#include "platform/core/AnalyticsQueue.h"
#include "platform/core/AnalyticsTracker.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kivo {

// A tracker that reports to a Matomo server through its tracking HTTP API:
// screen views are page views titled with the screen's name, events carry
// category, action and label (e_c, e_a, e_n) with their extra fields as
// custom dimensions, exceptions are events of the category "exception". Every
// hit carries the kiosk's own visitor id (random, kept in the documents
// folder) and the time it happened; nothing about the customer is sent.
//
// Each hit is first appended to an AnalyticsQueue on disk; a thread of the
// tracker's own sends the oldest hits in small bulk requests and removes each
// batch as soon as the server's success answer for it arrives, so a kill in
// the middle of a send sends at most one batch again. A failing or
// unreachable server leaves them queued and is tried again later, backing off
// up to five minutes.
//
// Matomo takes a hit older than a day only with token_auth. Without a token,
// such hits move to a second queue (the queue's file with ".held") instead of
// being sent and refused; the journal and the staff panel say they need
// `kivo --set-analytics-token`, and once a token is there (it is read again
// before every send) they go out first, with it. Only a hit the server refuses
// for what it says is dropped, and counted.
//
// Ownership: owns its queue and its sending thread; the destructor stops the
// thread (an answer in flight is abandoned, its hits stay queued).
// Threads: any thread, as every tracker; sending runs on its own thread.
class MatomoAnalyticsTracker : public AnalyticsTracker {
public:
    struct Settings {
        QString endpoint;    // the tracking address, such as https://stats.example/matomo.php
        QString siteId;      // Matomo's idsite
        QString tokenAuth;   // sent with each bulk request when set
        // Where the token is read before each send, so that a token staff
        // provision while the kiosk runs is used at once; tokenAuth when unset.
        std::function<QString()> tokenSource;
        QString visitorId;   // 16 hex digits
        QString queuePath;
        int queueLimit = 10000;
        int batchSize = 10;
        // The extra fields of events and the custom dimension each goes to.
        QMap<QString, int> dimensions;
        std::chrono::milliseconds flushDelay{2000};
        std::chrono::milliseconds retryDelay{15000};
        std::chrono::milliseconds maxRetryDelay{300000};
        std::chrono::milliseconds transferTimeout{30000};
    };

    explicit MatomoAnalyticsTracker(Settings settings);
    ~MatomoAnalyticsTracker() override;

    void sendScreenView(const QString& screenName) override;
    void sendEvent(const QString& category, const QString& action, const QString& label,
                   const QVariantMap& extra = {}) override;
    void sendException(const QString& description, Severity severity) override;
    QString status() const override;

    // The tracker the configuration asks for: none when `analytics_url` is
    // absent or empty (the caller keeps its default), or when it is set
    // without `analytics_site_id` (logged). The token comes from the user
    // defaults (`analytics_token`), the visitor id too, made on first use.
    static std::shared_ptr<MatomoAnalyticsTracker> fromConfiguration(const QVariantMap& configuration,
                                                                     const QString& queuePath);

    // The dimensions used when the configuration names none.
    static QMap<QString, int> defaultDimensions();
    static QString defaultQueueFileName();  // "analytics-queue"
    static const QString kTokenKey;         // "analytics_token"
    static const QString kVisitorIdKey;     // "analytics_visitor_id"

    // Matomo refuses a hit older than this without a token (24 hours), less
    // an hour for the two clocks and the time a hit spends in flight.
    static constexpr std::chrono::seconds kOldestWithoutToken{23 * 3600};

    const AnalyticsQueue& queue() const { return queue_; }
    // The hits that wait for a token.
    const AnalyticsQueue& held() const { return held_; }
    // Hits the server refused for their content since the tracker started.
    qint64 rejected() const { return rejected_; }

private:
    // What Matomo's success answer says about the hits it did not take.
    struct BulkReply {
        int invalid = 0;
        QList<int> invalidIndices;  // only in answers to authenticated requests
    };
    enum class Round { Sent, Held, Failed };

    void enqueue(QList<QPair<QString, QString>> fields);
    void sendLoop();
    QString currentToken() const;
    Round sendRound(AnalyticsQueue& source, QList<AnalyticsQueue::Hit> batch, const QString& token,
                    QString& failure);
    // Moves too-old hits to the held queue; false when they could not be kept.
    bool hold(const QList<AnalyticsQueue::Hit>& hits);
    // True when the server answered the batch with success.
    bool post(const QByteArray& body, QString& failure, BulkReply& reply);

    const Settings settings_;
    AnalyticsQueue queue_;
    AnalyticsQueue held_;
    std::atomic<qint64> rejected_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
    QString lastScreenUrl_;
    std::thread sender_;
};

}  // namespace kivo
