#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kivo::test {

// A CUPS scheduler of the test's own: `cupsd -f` with its configuration,
// spool and logs in a scratch folder, listening on a free loopback port only.
// Queues are made with lpadmin and write what they print to files in
// outputFolder() (file: devices, allowed by this scheduler's configuration,
// with the generic PDF driver). The scheduler is made the one libcups talks to
// in this process, and is stopped and removed with the object.
//
// Ownership: owns the scheduler process and its folder.
// Threads: made, used and destroyed on the test's thread.
class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool isRunning() const { return port_ > 0; }
    QString failure() const { return failure_; }
    // "127.0.0.1:PORT", for the CUPS command-line tools' -h.
    QString address() const;
    QString outputFolder() const;

    // Runs a CUPS tool (lpadmin, cupsdisable, cupsreject, ...) against this
    // scheduler; false (with failure() saying why) when it fails.
    bool run(const QString& tool, const QStringList& arguments);
    // A queue that prints to outputFolder()/NAME.pdf.
    bool addQueue(const QString& name);
    // Waits (at most 60 s) until the queue has no job left to finish; false
    // when one is still active then.
    bool waitUntilIdle(const QString& queue) const;

private:
    bool start();

    QTemporaryDir scratch_;
    QProcess server_;
    int port_ = -1;
    QString failure_;
};

}  // namespace kivo::test
