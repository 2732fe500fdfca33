#include "platform/core/ServiceManager.h"

#include <QByteArray>

#include <systemd/sd-daemon.h>
// The entries carry the position of the code that logged (from the Qt log
// context), not this file's.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kivo {

namespace {

void notify(const QByteArray& state)
{
    // A kiosk outside a supervised session has no socket; sd_notify then
    // does nothing and says so with 0.
    sd_notify(0, state.constData());
}

void journalHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QList<QByteArray> fields = ServiceManager::journalFields(type, context, message);
    std::vector<iovec> entries;
    entries.reserve(static_cast<std::size_t>(fields.size()));
    for (const QByteArray& field : fields) {
        entries.push_back({const_cast<char*>(field.constData()), static_cast<std::size_t>(field.size())});
    }
    sd_journal_sendv(entries.data(), static_cast<int>(entries.size()));
    if (type == QtFatalMsg) {
        std::abort();
    }
}

}  // namespace

void ServiceManager::notifyReady(const QString& status)
{
    notify("READY=1\nSTATUS=" + status.toUtf8());
}

void ServiceManager::notifyStopping()
{
    notify("STOPPING=1");
}

void ServiceManager::pingWatchdog()
{
    notify("WATCHDOG=1");
}

std::optional<std::chrono::microseconds> ServiceManager::watchdogInterval(pid_t pid)
{
    bool ok = false;
    const qint64 usec = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    if (!ok || usec <= 0) {
        return std::nullopt;
    }
    const QString owner = qEnvironmentVariable("WATCHDOG_PID");
    if (!owner.isEmpty() && owner.toLongLong() != static_cast<qint64>(pid)) {
        return std::nullopt;
    }
    return std::chrono::microseconds(usec);
}

bool ServiceManager::isJournalStream(int fd)
{
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    if (colon <= 0) {
        return false;
    }
    bool okDevice = false;
    bool okInode = false;
    const qulonglong device = stream.left(colon).toULongLong(&okDevice);
    const qulonglong inode = stream.mid(colon + 1).toULongLong(&okInode);
    struct stat info {};
    if (!okDevice || !okInode || fstat(fd, &info) != 0) {
        return false;
    }
    return static_cast<qulonglong>(info.st_dev) == device && static_cast<qulonglong>(info.st_ino) == inode;
}

bool ServiceManager::installJournalLogging()
{
    if (!isJournalStream(STDERR_FILENO)) {
        return false;
    }
    qInstallMessageHandler(journalHandler);
    return true;
}

QList<QByteArray> ServiceManager::journalFields(QtMsgType type, const QMessageLogContext& context,
                                               const QString& message)
{
    QList<QByteArray> fields{"MESSAGE=" + message.toUtf8(),
                             "PRIORITY=" + QByteArray::number(journalPriority(type)),
                             QByteArray("QT_CATEGORY=") + (context.category != nullptr ? context.category : "default")};
    if (context.file != nullptr && context.line > 0) {
        // The build names sources from the top of the tree; a compiler cache
        // may have handed them over as relative to the build folder instead.
        QByteArray file(context.file);
        while (file.startsWith("../") || file.startsWith("./")) {
            file.remove(0, file.indexOf('/') + 1);
        }
        fields << "CODE_FILE=" + file << "CODE_LINE=" + QByteArray::number(context.line);
        if (context.function != nullptr) {
            fields << QByteArray("CODE_FUNC=") + context.function;
        }
    }
    return fields;
}

int ServiceManager::journalPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 7;  // LOG_DEBUG
    case QtInfoMsg:
        return 6;  // LOG_INFO
    case QtWarningMsg:
        return 4;  // LOG_WARNING
    case QtCriticalMsg:
        return 3;  // LOG_ERR
    case QtFatalMsg:
        return 2;  // LOG_CRIT
    }
    return 6;
}

WatchdogPinger::WatchdogPinger(std::chrono::microseconds interval, QObject* parent) : QObject(parent)
{
    // Half the interval, as the service manager recommends, so that one late
    // ping is not yet a restart.
    const auto half = std::chrono::duration_cast<std::chrono::milliseconds>(interval / 2);
    timer_.setInterval(std::max(half, std::chrono::milliseconds(1)));
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [] { ServiceManager::pingWatchdog(); });
    timer_.start();
}

std::chrono::milliseconds WatchdogPinger::period() const
{
    return timer_.intervalAsDuration();
}

}  // namespace kivo
