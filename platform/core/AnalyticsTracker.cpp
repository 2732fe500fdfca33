/*
 * Records screen views, events and exceptions as JSON lines in a local file, and passes an
 * uncaught exception to a tracker before the process dies. The send methods only assemble a field
 * map; append() adds the common fields, serializes the record and then, under the object's mutex,
 * checks the file size, rotates if needed and writes. The terminate path has its own file-level
 * state: reportUncaughtExceptions() stores the tracker there, and the installed handler picks it
 * up when the process is about to end.
 */
#include "platform/core/AnalyticsTracker.h"

#include "platform/core/Logging.h"
#include "util/SystemError.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo {

namespace {

class NullTracker : public AnalyticsTracker {
public:
    void sendScreenView(const QString&) override {}
    void sendEvent(const QString&, const QString&, const QString&, const QVariantMap&) override {}
    void sendException(const QString&, Severity) override {}
};

// The terminate handler's tracker: a terminate handler takes no arguments.
std::mutex gTerminateMutex;
std::shared_ptr<AnalyticsTracker> gTerminateTracker;
std::terminate_handler gPreviousTerminate = nullptr;
bool gTerminateInstalled = false;

// Recovers the text of the active exception by rethrowing it, since an exception_ptr cannot be
// inspected directly, and sends it as a fatal exception.
void reportAndTerminate()
{
    QString description = QStringLiteral("terminate called without an active exception");
    // Null when terminate was called with no exception in flight; the initial description then
    // stands.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            description = QString::fromUtf8(error.what());
        } catch (...) {
            description = QStringLiteral("unknown exception");
        }
    }
    std::shared_ptr<AnalyticsTracker> tracker;
    {
        // Copying the pointer keeps the tracker alive even if another one is set meanwhile, and
        // frees the mutex before the report does its file work.
        std::lock_guard lock(gTerminateMutex);
        tracker = gTerminateTracker;
    }
    if (tracker) {
        tracker->sendException(description, AnalyticsTracker::Severity::Fatal);
    }
    if (gPreviousTerminate != nullptr) {
        gPreviousTerminate();
    }
    // A terminate handler must not return, so this ends the process when there was no previous
    // handler or that handler came back.
    std::abort();
}

}  // namespace

std::shared_ptr<AnalyticsTracker> AnalyticsTracker::dropping()
{
    return std::make_shared<NullTracker>();
}

void AnalyticsTracker::reportUncaughtExceptions(std::shared_ptr<AnalyticsTracker> tracker)
{
    std::lock_guard lock(gTerminateMutex);
    gTerminateTracker = std::move(tracker);
    // A second set_terminate() would return reportAndTerminate itself as the previous handler, and
    // the handler would then call itself without end.
    if (gTerminateInstalled) {
        return;
    }
    gTerminateInstalled = true;
    gPreviousTerminate = std::set_terminate(reportAndTerminate);
}

JsonLinesAnalyticsTracker::JsonLinesAnalyticsTracker(const QString& trackingId, const QString& filePath)
    : JsonLinesAnalyticsTracker(trackingId, filePath, Rotation{})
{
}

JsonLinesAnalyticsTracker::JsonLinesAnalyticsTracker(const QString& trackingId, const QString& filePath,
                                                     Rotation rotation)
    : trackingId_(trackingId), filePath_(filePath), rotation_(rotation)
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
    // The "fields" key is left out when there are no extras. Otherwise they stay nested under it,
    // so an extra named "type" or "time" cannot collide with the record's own keys.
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
    // Compact JSON has no line breaks and escapes those inside strings, so the newline added below
    // is the only one in the record.
    QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact);
    line.append('\n');

    // Held from the size check to the end, so that threads sharing this tracker neither rotate
    // twice nor mix their lines, and failing_ stays consistent.
    QMutexLocker lock(&mutex_);
    const QByteArray path = QFile::encodeName(filePath_);
    struct stat info {};
    // With maxBytes at 1048576 and a file of 1048500 bytes, a 76-byte line still fits exactly,
    // while a 77-byte line rotates first. An empty or absent file is not rotated, so a line longer
    // than the limit is still written whole.
    if (::stat(path.constData(), &info) == 0 && info.st_size > 0 && info.st_size + line.size() > rotation_.maxBytes) {
        rotateLocked();
    }
    QString reason;
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        reason = systemErrorText(errno);
    } else {
        // fchmod is not filtered by the umask; it also narrows a file an older
        // version left readable by others.
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        // The length before this record, to which a failed write is cut back; -1 if the file
        // cannot seek, in which case nothing is cut.
        const off_t before = ::lseek(fd, 0, SEEK_END);
        const char* data = line.constData();
        qint64 left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A write of zero bytes sets no errno, so it is reported as a full disk; retrying it
            // could loop forever.
            if (n <= 0) {
                reason = systemErrorText(n < 0 ? errno : ENOSPC);
                break;
            }
            // A short write is no error: if 120 of 300 bytes were taken, the next round sends the
            // remaining 180.
            data += n;
            left -= n;
        }
        if (!reason.isNull() && before >= 0) {
            // Half a line would spoil the line after it too.
            (void)::ftruncate(fd, before);
        }
        if (::close(fd) != 0 && reason.isNull()) {
            reason = systemErrorText(errno);
        }
    }
    if (reason.isNull()) {
        // A success ends the run of failures, so the next failure is logged again.
        failing_ = false;
    } else if (!failing_) {
        failing_ = true;
        qCWarning(lcPlatform, "could not append an analytics hit to %s: %s", qUtf8Printable(filePath_),
                  qUtf8Printable(reason));
    }
}

// Expects mutex_ to be held by the caller. With keep at 3, ".3" is deleted, ".2" becomes ".3",
// ".1" becomes ".2" and the current file becomes ".1".
void JsonLinesAnalyticsTracker::rotateLocked()
{
    const auto numbered = [this](int n) { return filePath_ + QLatin1Char('.') + QString::number(n); };
    if (rotation_.keep <= 0) {
        QFile::remove(filePath_);
        return;
    }
    QFile::remove(numbered(rotation_.keep));
    // Goes from the highest number down, because rename() replaces an existing target and the
    // other direction would overwrite copies not yet moved.
    for (int n = rotation_.keep - 1; n >= 1; --n) {
        if (QFileInfo::exists(numbered(n))) {
            std::rename(QFile::encodeName(numbered(n)).constData(), QFile::encodeName(numbered(n + 1)).constData());
        }
    }
    if (std::rename(QFile::encodeName(filePath_).constData(), QFile::encodeName(numbered(1)).constData()) != 0) {
        // Saved at once, since the calls that build the message may change errno. After a failed
        // rename append() carries on with the same file, which then grows past the limit.
        const int code = errno;
        qCWarning(lcPlatform, "could not rotate %s: %s", qUtf8Printable(filePath_),
                  qUtf8Printable(systemErrorText(code)));
    }
}

}  // namespace kivo
