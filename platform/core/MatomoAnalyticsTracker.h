#pragma once

#include "platform/core/AnalyticsQueue.h"
#include "platform/core/AnalyticsTracker.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
// tracker's own sends the oldest hits in bulk requests and removes them only
// after the server's success answer. A failing or unreachable server leaves
// them queued and is tried again later, backing off up to five minutes.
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
        QString visitorId;   // 16 hex digits
        QString queuePath;
        int queueLimit = 10000;
        int batchSize = 100;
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

    const AnalyticsQueue& queue() const { return queue_; }

private:
    void enqueue(QList<QPair<QString, QString>> fields);
    void sendLoop();
    // True when the server answered the batch with success.
    bool post(const QByteArray& body, QString& failure);

    const Settings settings_;
    AnalyticsQueue queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
    QString lastScreenUrl_;
    std::thread sender_;
};

}  // namespace kivo
