#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// What the print server says of one queue.
struct PrintQueueState {
    enum class Status { Missing, Idle, Processing, Stopped };
    Status status = Status::Missing;
    bool acceptingJobs = false;
    QStringList reasons;  // printer-state-reasons, without "none"
    QString message;      // printer-state-message, as staff set it (cupsdisable -r, cupsreject -r)

    // Idle or busy, and taking jobs.
    bool canPrint() const;
    // One plain English line: "idle", "stopped (paper-jam: paper jam)", ...
    QString describe() const;
};

// What became of a submitted job.
struct PrintJobState {
    enum class Status { Unknown, Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };
    Status status = Status::Unknown;
    QStringList reasons;  // job-state-reasons, without "none"
    QString message;      // job-state-message

    // Held, stopped, cancelled or aborted: the page will not come out of the
    // printer without someone acting.
    bool isBlocked() const;
    QString describe() const;
};

// The print server's queues over libcups: their names, the server's default
// destination, a queue's state before printing, submitting a PDF and the
// submitted job's state after. The server is CUPS's usual choice (the
// CUPS_SERVER environment variable, client.conf, else the local scheduler).
//
// Threads: any thread; each call opens its own request and blocks until the
// server answers.
class PrintQueue {
public:
    // The job names CUPS keeps; a longer one is renamed "Untitled".
    static constexpr int kMaxJobNameBytes = 255;

    static QStringList names();
    // The server's (or the user's lpoptions) default destination; empty when
    // there is none.
    static QString defaultDestination();
    static PrintQueueState stateOf(const QString& queue);

    // Submits a PDF file; returns the job id, or 0 with `error` set to the
    // server's reason.
    static int submit(const QString& queue, const QString& pdfPath, const QString& jobName, int copies,
                      QString* error);
    static PrintJobState jobState(int jobId);
    static bool cancel(const QString& queue, int jobId);

    // `name` cut to at most kMaxJobNameBytes bytes of UTF-8 without splitting
    // a character.
    static QString fitJobName(const QString& name);
};

}  // namespace kivo
