#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kivo::test {

// A PostgreSQL server of the test's own: a new cluster in a scratch folder,
// listening on a free loopback port only, stopped and removed with the
// object. Run as root, the server runs as the unprivileged user "nobody"
// (PostgreSQL refuses to run as root), which owns the cluster's folder.
// Fsync is off: the cluster lives only as long as the test.
//
// Ownership: owns the server process and its folder.
// Threads: made and destroyed on the test's thread.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool isRunning() const { return port_ > 0; }
    // Why the server could not start, for the test's skip message.
    QString failure() const { return failure_; }
    // A libpq keyword=value string for a new, empty database of this name.
    QString createDatabase(const QString& name);
    // Stops the server (a fast shutdown, which ends every session) and starts
    // it again on the same port, as a restart of the database would.
    bool stop();
    bool startAgain();

    // Each row `sql` gives on `connection`, its values joined by "|" (NULL
    // as empty); empty when the query fails.
    static QStringList rows(const QString& connection, const QString& sql);

private:
    bool start(const QString& binaries, int fixedPort = -1);

    QTemporaryDir scratch_;
    QString binaries_;
    QProcess server_;
    int port_ = -1;
    QString failure_;
};

}  // namespace kivo::test
