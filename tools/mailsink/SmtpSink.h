#pragma once

#include "tools/mailsink/SinkOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivo::mailsink {

struct ReceivedMessage {
    QString mailFrom;
    QStringList recipients;
    QString authenticatedUser;  // empty: no login
    QByteArray data;            // the message text as sent, dot-stuffing undone
    QString fileName;           // the .eml file, when a folder is set
};

// A small SMTP server for the kiosk's tests and demos: EHLO/HELO, AUTH,
// MAIL, RCPT, DATA, RSET, NOOP, QUIT, nothing relayed anywhere. Each
// connection runs on a thread of its own; every wait is bounded, so stop()
// always returns.
//
// Ownership: owns its listening socket and connection threads; the
// destructor stops it.
// Threads: made and stopped on one thread; each connection is served on a
// thread of its own.
class SmtpSink {
public:
    explicit SmtpSink(SinkOptions options);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // Binds and starts serving; returns the port, or -1 with `error` set.
    int start(QString& error);
    void stop();

    QList<ReceivedMessage> messages() const;
    // Waits until `count` messages have arrived; false on the time-out.
    bool waitForMessages(int count, std::chrono::milliseconds timeout) const;
    // Connections accepted so far.
    int connections() const;

private:
    void acceptLoop();
    void serve(int fd);
    bool store(ReceivedMessage& message);

    SinkOptions options_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptThread_;
    std::mutex threadsMutex_;
    std::vector<std::thread> connectionThreads_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    QList<ReceivedMessage> messages_;
    int stored_ = 0;
};

}  // namespace kivo::mailsink
