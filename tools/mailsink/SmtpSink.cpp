/*
 * Runs a receive-only SMTP server on plain sockets. start() binds the listening socket and
 * launches acceptLoop(), which gives each accepted client a thread running serve(). That thread
 * reads commands through a Connection, builds up one message at a time and passes it to store(),
 * which writes the file if a folder is set and then wakes waitForMessages(). The message list and
 * file counter are shared under mutex_, the thread list under threadsMutex_. Waits for input look
 * at stopping_ about every 100 ms, and stop() relies on that to join the threads.
 */
#include "tools/mailsink/SmtpSink.h"

#include "util/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace kivo::mailsink {

namespace {

constexpr int kTickMs = 100;
constexpr int kIdleLimitMs = 120000;          // a silent client is dropped after two minutes
constexpr qsizetype kMaxCommand = 4096;
constexpr qsizetype kMaxMessage = 32 * 1024 * 1024;

// One client's socket with bounded, stop-aware reads and writes.
class Connection {
public:
    Connection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

    enum class Read { Line, Closed, TooLong };

    bool send(const QByteArray& line)
    {
        const QByteArray data = line + "\r\n";
        qsizetype done = 0;
        while (done < data.size()) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed peer into an error return; without it SIGPIPE would by default end the
            // process.
            const ssize_t n = ::send(fd_, data.constData() + done, static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            done += n;
        }
        return true;
    }

    // One line without its line end (CRLF, or a bare LF).
    Read readLine(QByteArray& line, qsizetype limit)
    {
        int idle = 0;
        for (;;) {
            // Buffered bytes are used before the socket is polled, because one recv() can bring
            // several lines; the rest waits in buffer_.
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0) {
                line = buffer_.left(end);
                if (line.endsWith('\r')) {
                    line.chop(1);
                }
                buffer_.remove(0, end + 1);
                return line.size() > limit ? Read::TooLong : Read::Line;
            }
            // No line end yet: the 2 leaves room for the line's own CRLF. This bounds the buffer
            // for a client that never ends its line, while the check above catches a long line
            // that arrived complete.
            if (buffer_.size() > limit + 2) {
                return Read::TooLong;
            }
            if (stopping_.load() || idle >= kIdleLimitMs) {
                return Read::Closed;
            }
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, kTickMs);
            if (ready == 0) {
                // Only empty ticks count, and received data sets the count back to 0, so 1200
                // ticks without data close the connection.
                idle += kTickMs;
                continue;
            }
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            char chunk[16384];
            const ssize_t n = ready > 0 ? ::recv(fd_, chunk, sizeof chunk, 0) : -1;
            if (n <= 0) {
                return Read::Closed;
            }
            idle = 0;
            buffer_.append(chunk, n);
        }
    }

    // Waits, saying nothing, until the client goes away or the sink stops.
    void hold()
    {
        int idle = 0;
        while (!stopping_.load() && idle < kIdleLimitMs) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, kTickMs) > 0) {
                char chunk[1024];
                // The bytes are thrown away, but they must be read: the client's close shows as a
                // return of 0 only once the data before it has been taken.
                if (::recv(fd_, chunk, sizeof chunk, 0) <= 0) {
                    return;
                }
            }
            idle += kTickMs;
        }
    }

private:
    int fd_;
    const std::atomic<bool>& stopping_;
    QByteArray buffer_;
};

// The address inside "FROM:<a@b> SIZE=..." or "TO:<a@b>".
QString pathOf(const QByteArray& argument)
{
    // For FROM:<a@b> the brackets are at 5 and 9, so mid(6, 3) gives a@b. The empty sender <>
    // gives an empty string.
    const qsizetype open = argument.indexOf('<');
    const qsizetype close = argument.indexOf('>', open + 1);
    if (open < 0 || close < 0) {
        return {};
    }
    return QString::fromUtf8(argument.mid(open + 1, close - open - 1));
}

// "\0user\0password" of AUTH PLAIN.
bool checkPlain(const QByteArray& encoded, const SinkOptions& options, QString& user)
{
    // The decoded text has three parts split by NUL, of which the first is ignored. user is filled
    // in even when the password is wrong, so the result must be looked at first.
    const QList<QByteArray> parts = QByteArray::fromBase64(encoded).split('\0');
    if (parts.size() != 3) {
        return false;
    }
    user = QString::fromUtf8(parts.at(1));
    return user == options.user && QString::fromUtf8(parts.at(2)) == options.password;
}

}  // namespace

SmtpSink::SmtpSink(SinkOptions options) : options_(std::move(options)) {}

SmtpSink::~SmtpSink()
{
    stop();
}

int SmtpSink::start(QString& error)
{
    // A folder it cannot write would turn every message into a 451: refuse
    // to start instead. A probe file tells, whoever runs it.
    if (!options_.folder.isEmpty()) {
        // The result of mkpath() is not needed, since the probe fails as well when the folder is
        // missing. QTemporaryFile deletes the probe at the end of this block.
        QDir().mkpath(options_.folder);
        QTemporaryFile probe(QDir(options_.folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
        if (!probe.open()) {
            error = QStringLiteral("cannot write messages to the folder %1: %2").arg(options_.folder, probe.errorString());
            return -1;
        }
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) {
        error = QStringLiteral("cannot open a socket");
        return -1;
    }
    // Lets a restarted sink bind its port while old connections are still in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options_.port));
    if (::inet_pton(AF_INET, options_.host.c_str(), &address.sin_addr) != 1) {
        error = QStringLiteral("%1 is not an IPv4 address").arg(QString::fromStdString(options_.host));
        ::close(listenFd_);
        listenFd_ = -1;
        return -1;
    }
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 16) != 0) {
        const int code = errno;
        error = QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(QString::fromStdString(options_.host))
                    .arg(options_.port)
                    .arg(systemErrorText(code));
        ::close(listenFd_);
        listenFd_ = -1;
        return -1;
    }
    // With port 0 the system picks the port, so the real one is read back from the socket for the
    // return value.
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return ntohs(address.sin_port);
}

void SmtpSink::stop()
{
    // The order matters. Joining the accept thread first means that no connection thread can be
    // added after the swap, and the listening socket is closed last because acceptLoop() polls it.
    // A second call finds nothing left to join or close, so the destructor may follow an explicit
    // stop().
    stopping_ = true;
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads.swap(connectionThreads_);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

QList<ReceivedMessage> SmtpSink::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

bool SmtpSink::waitForMessages(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // The condition counts all messages stored so far and is tested before waiting: with two
    // already there, count 2 returns true at once.
    return arrived_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
}

int SmtpSink::connections() const
{
    return connections_.load();
}

void SmtpSink::acceptLoop()
{
    while (!stopping_.load()) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kTickMs) <= 0) {
            continue;
        }
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        connections_.fetch_add(1);
        std::lock_guard lock(threadsMutex_);
        // The thread owns fd and closes it when serve() returns. Its entry stays in the list until
        // stop() joins it.
        connectionThreads_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

bool SmtpSink::store(ReceivedMessage& message)
{
    std::lock_guard lock(mutex_);
    if (!options_.folder.isEmpty()) {
        // The UTC second and a counter padded to four digits make the name, such as
        // yyyyMMdd-HHmmss-0012.eml; the counter keeps messages of the same second apart.
        const QString name = QStringLiteral("%1-%2.eml")
                                 .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                                 .arg(++stored_, 4, 10, QLatin1Char('0'));
        const QString path = QDir(options_.folder).filePath(name);
        // Messages hold customers' addresses: owner-only files.
        const mode_t saved = ::umask(077);
        QSaveFile file(path);
        // open() creates the temporary file, so it has to run between the two umask() calls to get
        // owner-only rights. The mask belongs to the whole process: it is put back at once, even
        // on failure, and mutex_ keeps two connections from swapping it at the same time.
        const bool opened = file.open(QIODevice::WriteOnly);
        ::umask(saved);
        if (!opened) {
            return false;
        }
        QByteArray envelope = "Return-Path: <" + message.mailFrom.toUtf8() + ">\r\n";
        for (const QString& recipient : message.recipients) {
            envelope += "Delivered-To: " + recipient.toUtf8() + "\r\n";
        }
        // Results of write() are not tested here because QSaveFile remembers a write error and
        // makes commit() fail; the final name appears only on success.
        file.write(envelope);
        file.write(message.data);
        if (!file.commit()) {
            return false;
        }
        message.fileName = path;
    }
    // Reached only when the file, if one is wanted, is complete, so a waiter never sees a message
    // that failed to store, and the copy in the list already has fileName.
    messages_.append(message);
    arrived_.notify_all();
    return true;
}

void SmtpSink::serve(int fd)
{
    Connection c(fd, stopping_);
    if (options_.fault == Fault::Silent) {
        c.hold();
        return;
    }
    if (!c.send("220 kivo-mailsink ESMTP ready")) {
        return;
    }
    const bool needsLogin = !options_.password.isEmpty();
    QString loggedIn;
    ReceivedMessage current;
    bool haveSender = false;
    QByteArray line;
    for (;;) {
        const Connection::Read read = c.readLine(line, kMaxCommand);
        if (read == Connection::Read::Closed) {
            return;
        }
        if (read == Connection::Read::TooLong) {
            c.send("500 5.5.2 line too long");
            return;
        }
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
        const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();

        if (verb == "EHLO") {
            c.send("250-kivo-mailsink");
            c.send("250-SIZE " + QByteArray::number(kMaxMessage));
            c.send("250-8BITMIME");
            if (needsLogin) {
                c.send("250-AUTH PLAIN LOGIN");
            }
            c.send("250 HELP");
        } else if (verb == "HELO") {
            c.send("250 kivo-mailsink");
        } else if (verb == "AUTH") {
            const QList<QByteArray> words = argument.split(' ');
            const QByteArray mechanism = words.value(0).toUpper();
            QString user;
            bool ok = false;
            if (mechanism == "PLAIN") {
                // The credentials may come on the AUTH line itself; if not, a 334 challenge asks
                // for them and the next line is the answer, not a command.
                QByteArray encoded = words.value(1);
                if (encoded.isEmpty()) {
                    c.send("334 ");
                    if (c.readLine(encoded, kMaxCommand) != Connection::Read::Line) {
                        return;
                    }
                }
                ok = checkPlain(encoded, options_, user);
            } else if (mechanism == "LOGIN") {
                QByteArray name = words.value(1);
                if (name.isEmpty()) {
                    c.send("334 VXNlcm5hbWU6");
                    if (c.readLine(name, kMaxCommand) != Connection::Read::Line) {
                        return;
                    }
                }
                QByteArray secret;
                c.send("334 UGFzc3dvcmQ6");
                if (c.readLine(secret, kMaxCommand) != Connection::Read::Line) {
                    return;
                }
                user = QString::fromUtf8(QByteArray::fromBase64(name));
                ok = needsLogin && user == options_.user &&
                     QString::fromUtf8(QByteArray::fromBase64(secret)) == options_.password;
            } else {
                c.send("504 5.5.4 unknown mechanism");
                continue;
            }
            // Without a configured password a PLAIN or LOGIN attempt gets 535, whatever was sent.
            if (ok && needsLogin) {
                loggedIn = user;
                c.send("235 2.7.0 authenticated");
            } else {
                c.send("535 5.7.8 authentication failed");
            }
        } else if (verb == "MAIL") {
            if (needsLogin && loggedIn.isEmpty()) {
                c.send("530 5.7.0 authentication required");
                continue;
            }
            // A new MAIL starts afresh, dropping recipients left from the message before.
            current = ReceivedMessage();
            current.mailFrom = pathOf(argument);
            current.authenticatedUser = loggedIn;
            haveSender = true;
            c.send("250 2.1.0 sender ok");
        } else if (verb == "RCPT") {
            if (!haveSender) {
                c.send("503 5.5.1 MAIL first");
            } else if (options_.fault == Fault::RefuseRecipient) {
                c.send("550 5.1.1 mailbox unavailable");
            } else if (!options_.recipientReply.isEmpty()) {
                c.send(options_.recipientReply);
            } else {
                current.recipients.append(pathOf(argument));
                c.send("250 2.1.5 recipient ok");
            }
        } else if (verb == "DATA") {
            if (!haveSender || current.recipients.isEmpty()) {
                c.send("503 5.5.1 RCPT first");
                continue;
            }
            c.send("354 end with <CRLF>.<CRLF>");
            QByteArray data;
            for (;;) {
                QByteArray text;
                const Connection::Read r = c.readLine(text, kMaxCommand * 4);
                if (r != Connection::Read::Line) {
                    if (r == Connection::Read::TooLong) {
                        c.send("500 5.5.2 line too long");
                    }
                    return;
                }
                // The end mark must be tested before the dot is removed. A text line "." travels
                // as "..", which would otherwise turn into "." and end the message early; "..a" is
                // stored as ".a".
                if (text == ".") {
                    break;
                }
                if (text.startsWith('.')) {
                    text.remove(0, 1);
                }
                data += text + "\r\n";
                // The connection is ended as well, because the rest of the text would otherwise be
                // read as commands.
                if (data.size() > kMaxMessage) {
                    c.send("552 5.3.4 message too big");
                    return;
                }
            }
            // The transaction is over whatever happens next, so another DATA needs a new MAIL
            // first.
            haveSender = false;
            if (options_.fault == Fault::DropAtData) {
                return;
            }
            if (options_.fault == Fault::RejectMessage) {
                c.send("554 5.7.1 message rejected");
                continue;
            }
            current.data = data;
            // The delay runs in whole ticks, so 250 ms becomes three sleeps, about 300 ms. It
            // comes before store(), so messages() and waitForMessages() see the message late too;
            // a stop cuts the wait short but the message is still stored.
            for (int waited = 0; waited < options_.acceptDelayMs && !stopping_.load(); waited += kTickMs) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            }
            if (store(current)) {
                c.send("250 2.0.0 queued");
                if (options_.fault == Fault::HangAfterAccept) {
                    c.hold();
                    return;
                }
            } else {
                c.send("451 4.3.0 cannot store the message");
            }
        } else if (verb == "RSET") {
            // The login is kept; only the message in progress is dropped.
            haveSender = false;
            current = ReceivedMessage();
            c.send("250 2.0.0 ok");
        } else if (verb == "NOOP") {
            c.send("250 2.0.0 ok");
        } else if (verb == "QUIT") {
            c.send("221 2.0.0 bye");
            return;
        } else {
            c.send("502 5.5.2 command not implemented");
        }
    }
}

}  // namespace kivo::mailsink
