#pragma once

#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace kivo {

// The usage-analytics tracker: screen views under a screen's name, events with
// a category, an action, a label and extra fields, and exception reports.
//
// Ownership: the kiosk's services hold the kiosk's tracker and hand it to the
// screens; dropping() makes one that drops every hit, so callers never test
// for null. Implementations are thread-safe and never throw.
//
// Threads: any thread.
class AnalyticsTracker {
public:
    enum class Severity { NonFatal, Fatal };

    virtual ~AnalyticsTracker() = default;

    virtual void sendScreenView(const QString& screenName) = 0;
    virtual void sendEvent(const QString& category, const QString& action, const QString& label,
                           const QVariantMap& extra = {}) = 0;
    virtual void sendException(const QString& description, Severity severity) = 0;
    // One line for the staff panel about the hits still to be delivered;
    // empty for a tracker that delivers nothing anywhere.
    virtual QString status() const { return {}; }

    // A tracker that drops every hit, for a kiosk without analytics.
    static std::shared_ptr<AnalyticsTracker> dropping();

    // Installs a terminate handler that reports an uncaught exception to
    // `tracker` as a fatal exception before the process ends; a terminate
    // handler is handed nothing, so the handler keeps the tracker it reports
    // to. Installing it again keeps one handler and reports to the newer
    // tracker; null reports nowhere (the kiosk's shutdown).
    static void reportUncaughtExceptions(std::shared_ptr<AnalyticsTracker> tracker);
};

// A tracker that appends each hit as one JSON object on its own line to a
// file (the documents folder's "analytics.jsonl" in the kiosk). Every line
// carries the time in UTC, the tracking identifier and the hit type
// ("screenview", "event", "exception"). The file is opened for each hit, so a
// crash loses nothing that was reported before it.
//
// The file is its owner's alone, whatever the umask. A hit that cannot be
// written whole is cut off again, so the file never ends in half a line; the
// first failure of a run of them is logged. When the file would grow past
// Rotation::maxBytes it is renamed "analytics.jsonl.1" (the older ones move
// up to ".2", ... and the oldest beyond Rotation::keep is removed) and a new
// file is started.
class JsonLinesAnalyticsTracker : public AnalyticsTracker {
public:
    struct Rotation {
        qint64 maxBytes = qint64(1) << 20;
        int keep = 3;
    };

    JsonLinesAnalyticsTracker(const QString& trackingId, const QString& filePath);
    JsonLinesAnalyticsTracker(const QString& trackingId, const QString& filePath, Rotation rotation);

    void sendScreenView(const QString& screenName) override;
    void sendEvent(const QString& category, const QString& action, const QString& label,
                   const QVariantMap& extra = {}) override;
    void sendException(const QString& description, Severity severity) override;

    QString filePath() const { return filePath_; }
    static QString defaultFileName();  // "analytics.jsonl"

private:
    void append(const QString& type, QVariantMap fields);
    void rotateLocked();

    QMutex mutex_;
    const QString trackingId_;
    const QString filePath_;
    const Rotation rotation_;
    bool failing_ = false;
};

}  // namespace kivo
