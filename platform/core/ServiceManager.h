#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace kivo {

// The kiosk's side of the service manager (systemd) that supervises it: the
// readiness and stopping notices and the watchdog pings on the notify socket
// (sd_notify), and log lines in the journal with their priority. Outside a
// supervised session (no NOTIFY_SOCKET, no JOURNAL_STREAM) everything here
// does nothing, and log lines go to standard error as usual.
class ServiceManager {
public:
    // "READY=1" with a status line.
    static void notifyReady(const QString& status);
    // "STOPPING=1".
    static void notifyStopping();
    // "WATCHDOG=1".
    static void pingWatchdog();

    // The watchdog's interval from WATCHDOG_USEC, when the watchdog is meant
    // for this process: WATCHDOG_PID unset (a launcher that hands the
    // watchdog down clears it) or equal to `pid`. None otherwise.
    static std::optional<std::chrono::microseconds> watchdogInterval(pid_t pid);

    // True when JOURNAL_STREAM ("<device>:<inode>") names the file that
    // `fd` is open on: the journal reads it, and log lines can go to the
    // journal directly with their priority.
    static bool isJournalStream(int fd);
    // Sends every Qt log line to the journal, with its priority, category
    // and source position, when standard error is the journal's stream.
    // Returns whether it did.
    static bool installJournalLogging();
    // The journal entry of one log line: its message, priority and category,
    // and the position of the code that wrote it (CODE_FILE, CODE_LINE,
    // CODE_FUNC) when the log context has one.
    static QList<QByteArray> journalFields(QtMsgType type, const QMessageLogContext& context,
                                           const QString& message);
    // The syslog priority of a Qt message type: debug 7, info 6, warning 4,
    // critical 3, fatal 2.
    static int journalPriority(QtMsgType type);
};

// Pings the watchdog from the event loop it lives in, at half the watchdog's
// interval, so that a blocked event loop stops the pings and the service
// manager restarts the kiosk.
//
// Ownership: a QObject owned by its parent; owns its timer.
// Threads: the thread of the event loop it pings from (the main thread).
class WatchdogPinger : public QObject {
    Q_OBJECT
public:
    explicit WatchdogPinger(std::chrono::microseconds interval, QObject* parent = nullptr);

    std::chrono::milliseconds period() const;

private:
    QTimer timer_;
};

}  // namespace kivo
