/*
 * Runs a real nginx as a child process for one test and keeps its configuration, logs and
 * temporary files in a temporary folder. The constructor lays out the folder, the test puts its
 * files in content(), and start() picks a port, writes the configuration around the test's server
 * blocks and returns once the port accepts a connection. url() depends on the port that start()
 * chose, so it is of use only after that call. The destructor stops the process while the folder
 * still exists.
 */
#include "tests/sync/NginxServer.h"

#include "tests/sync/SyncTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace kivo::test {

NginxServer::NginxServer()
{
    // The workers read the content as another user when the test is root.
    QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther);
    QDir(folder_.path()).mkpath(QStringLiteral("content"));
    // The four temp paths of the configuration lie one level below this folder. nginx makes that
    // last level itself but not a missing parent.
    QDir(folder_.path()).mkpath(QStringLiteral("temp"));
}

NginxServer::~NginxServer()
{
    // "daemon off" keeps the nginx master as the direct child, so the signal reaches it. Both
    // waits are bounded: a stuck nginx delays the test by fifteen seconds at most.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();  // SIGTERM: nginx's fast shutdown
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QString NginxServer::content() const
{
    return folder_.filePath(QStringLiteral("content"));
}

QString NginxServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

bool NginxServer::start(QString servers)
{
    // With a path list, findExecutable searches these folders instead of PATH.
    const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {"/usr/sbin", "/usr/bin"});
    if (nginx.isEmpty()) {
        failure_ = QStringLiteral("nginx is not installed (scripts/install-deps installs it)");
        return false;
    }
    port_ = closedPort();
    const QString dir = folder_.path();
    const QString temp = folder_.filePath(QStringLiteral("temp"));
    servers.replace(QLatin1String("@LISTEN@"), QStringLiteral("127.0.0.1:%1").arg(port_));
    servers.replace(QLatin1String("@ROOT@"), content());
    // All four values go in with a single arg() call, so a "%2" inside the test's server blocks
    // stays as it is. The "user" line is there only for root, who alone can switch the workers to
    // another user.
    const QString config =
        QStringLiteral("%1"
                       "worker_processes 1;\n"
                       "daemon off;\n"
                       "pid %2/nginx.pid;\n"
                       "error_log %2/error.log warn;\n"
                       "events { worker_connections 128; }\n"
                       "http {\n"
                       "  include /etc/nginx/mime.types;\n"
                       "  log_format kivo '$request_method $uri $status $sent_http_content_encoding $http_range $upstream_addr';\n"
                       "  access_log %2/access.log kivo;\n"
                       "  client_body_temp_path %3/body;\n"
                       "  proxy_temp_path %3/proxy;\n"
                       "  fastcgi_temp_path %3/fastcgi;\n"
                       "  uwsgi_temp_path %3/uwsgi;\n"
                       "  scgi_temp_path %3/scgi;\n"
                       "%4\n"
                       "}\n")
            .arg(geteuid() == 0 ? QStringLiteral("user nobody nogroup;\n") : QString(), dir, temp, servers);
    QFile file(folder_.filePath(QStringLiteral("nginx.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        failure_ = QStringLiteral("cannot write nginx.conf");
        return false;
    }
    // Closing flushes the buffered text, which must be on disk before nginx reads it.
    file.close();
    process_.setProgram(nginx);
    // -e: the error log from the start, before the configuration names one.
    process_.setArguments({"-p", dir, "-c", file.fileName(), "-e", folder_.filePath(QStringLiteral("error.log"))});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
    QElapsedTimer timer;
    timer.start();
    // Ends early when nginx exits, as it does on a configuration error, rather than using up the
    // ten seconds.
    while (timer.elapsed() < 10000 && process_.state() != QProcess::NotRunning) {
        if (const int probe = connectLoopback(port_); probe >= 0) {
            ::close(probe);
            return true;
        }
        // Serves as the pause between two probes and also lets QProcess notice that the child has
        // ended.
        process_.waitForFinished(100);
    }
    QFile log(folder_.filePath(QStringLiteral("error.log")));
    failure_ = QStringLiteral("nginx did not start: %1 %2")
                   .arg(QString::fromUtf8(process_.readAll()),
                        log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
    return false;
}

QString NginxServer::accessLog() const
{
    // nginx logs a request when it has finished with it, so the line can appear slightly after the
    // client has its answer.
    QFile log(folder_.filePath(QStringLiteral("access.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

}  // namespace kivo::test
