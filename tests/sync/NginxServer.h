#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kivo::test {

// Debian's nginx as a private instance of the test: its own folder (prefix,
// pid file, logs, temporary files), listening on a free loopback port only,
// in the foreground and stopped with the object. The http block holds the
// server blocks the test gives, in which @LISTEN@ stands for 127.0.0.1:PORT
// and @ROOT@ for content(), the folder that the test fills with what nginx
// serves. Run as root, the workers run as "nobody", so content() and what
// is in it are readable by all.
//
// Ownership: owns the nginx process and its folder.
// Threads: made and destroyed on the test's thread.
class NginxServer {
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // The folder served from; fill it before start().
    QString content() const;
    // Starts nginx with `servers` (one or more server and upstream blocks);
    // false with failure() set when it could not start.
    bool start(QString servers);
    QString failure() const { return failure_; }
    // "http://127.0.0.1:PORT"
    QString url() const;
    // The access log so far: one line per request, "METHOD URI STATUS
    // CONTENT-ENCODING RANGE UPSTREAMS" (a dash for a header not there; the
    // upstream servers tried, as "HOST:PORT, HOST:PORT", or a dash).
    QString accessLog() const;

private:
    QTemporaryDir folder_;
    QProcess process_;
    int port_ = -1;
    QString failure_;
};

}  // namespace kivo::test
