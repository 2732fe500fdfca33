#include "platform/core/AnalyticsTracker.h"

#include "platform/core/Logging.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <mutex>

namespace kivo {

namespace {

class NullTracker : public AnalyticsTracker {
public:
    void sendScreenView(const QString&) override {}
    void sendEvent(const QString&, const QString&, const QString&, const QVariantMap&) override {}
    void sendException(const QString&, Severity) override {}
};

std::mutex gSharedMutex;
std::shared_ptr<AnalyticsTracker> gShared;
std::terminate_handler gPreviousTerminate = nullptr;
bool gTerminateInstalled = false;

void reportAndTerminate()
{
    QString description = QStringLiteral("terminate called without an active exception");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            description = QString::fromUtf8(error.what());
        } catch (...) {
            description = QStringLiteral("unknown exception");
        }
    }
    AnalyticsTracker::shared()->sendException(description, AnalyticsTracker::Severity::Fatal);
    if (gPreviousTerminate != nullptr) {
        gPreviousTerminate();
    }
    std::abort();
}

}  // namespace

std::shared_ptr<AnalyticsTracker> AnalyticsTracker::shared()
{
    std::lock_guard lock(gSharedMutex);
    if (!gShared) {
        gShared = std::make_shared<NullTracker>();
    }
    return gShared;
}

void AnalyticsTracker::setShared(std::shared_ptr<AnalyticsTracker> tracker)
{
    std::lock_guard lock(gSharedMutex);
    gShared = std::move(tracker);
}

void AnalyticsTracker::reportUncaughtExceptions()
{
    std::lock_guard lock(gSharedMutex);
    if (gTerminateInstalled) {
        return;
    }
    gTerminateInstalled = true;
    gPreviousTerminate = std::set_terminate(reportAndTerminate);
}

JsonLinesAnalyticsTracker::JsonLinesAnalyticsTracker(const QString& trackingId, const QString& filePath)
    : trackingId_(trackingId), filePath_(filePath)
{
}

QString JsonLinesAnalyticsTracker::defaultFileName()
{
    return QStringLiteral("analytics.jsonl");
}

void JsonLinesAnalyticsTracker::sendScreenView(const QString& screenName)
{
    append(QStringLiteral("screenview"), {{QStringLiteral("screen"), screenName}});
}

void JsonLinesAnalyticsTracker::sendEvent(const QString& category, const QString& action, const QString& label,
                                          const QVariantMap& extra)
{
    QVariantMap fields{{QStringLiteral("category"), category},
                       {QStringLiteral("action"), action},
                       {QStringLiteral("label"), label}};
    if (!extra.isEmpty()) {
        fields.insert(QStringLiteral("fields"), extra);
    }
    append(QStringLiteral("event"), std::move(fields));
}

void JsonLinesAnalyticsTracker::sendException(const QString& description, Severity severity)
{
    append(QStringLiteral("exception"), {{QStringLiteral("description"), description},
                                         {QStringLiteral("fatal"), severity == Severity::Fatal}});
}

void JsonLinesAnalyticsTracker::append(const QString& type, QVariantMap fields)
{
    fields.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields.insert(QStringLiteral("tid"), trackingId_);
    fields.insert(QStringLiteral("type"), type);
    QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact);
    line.append('\n');

    QMutexLocker lock(&mutex_);
    QFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()) {
        qCWarning(lcPlatform, "could not append an analytics hit to %s", qUtf8Printable(filePath_));
    }
}

}  // namespace kivo
