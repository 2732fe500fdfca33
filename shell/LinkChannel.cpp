#include "shell/LinkChannel.h"

#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "util/SystemError.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kivo {

namespace {

// The address of the socket at `path`; false when the path does not fit.
bool addressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

int streamSocket(int flags = 0)
{
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

// A socket connected to the server at `path`; -1 when nobody answers there.
int connectTo(const QString& path)
{
    sockaddr_un address{};
    if (!addressOf(path, address)) {
        return -1;
    }
    const int fd = streamSocket();
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

// One accepted connection and what it has sent so far.
struct LinkServer::Connection {
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
};

LinkServer::LinkServer(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

LinkServer::~LinkServer()
{
    for (auto& [fd, connection] : connections_) {
        close(fd);
    }
    if (listener_ >= 0) {
        close(listener_);
        QFile::remove(path_);
    }
}

QString LinkServer::runtimeFolder()
{
    // The service manager's runtime directory (the first, when it names
    // several), else the user's; an entry that is not a folder is skipped.
    for (const char* variable : {"RUNTIME_DIRECTORY", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(variable).section(QLatin1Char(':'), 0, 0);
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return {};
}

QString LinkServer::serverName()
{
    const QByteArray folder = Documents::path().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("kivo-links-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
    const QString runtime = runtimeFolder();
    // A bare name is a socket in the temporary folder, which a supervised
    // kiosk has to itself; the runtime folder is reachable from a shell.
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

QString LinkServer::socketPath()
{
    const QString name = serverName();
    return QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name);
}

bool LinkServer::listen()
{
    const QString path = socketPath();
    // Someone answers: another kiosk runs on this folder and keeps the name.
    // Nobody answers: a socket left there belongs to a kiosk that ended
    // without cleaning up, and is replaced.
    if (const int probe = connectTo(path); probe >= 0) {
        close(probe);
        return false;
    }
    sockaddr_un address{};
    if (!addressOf(path, address)) {
        qCWarning(lcApp, "cannot listen for links on %s: the path is too long", qUtf8Printable(path));
        return false;
    }
    QFile::remove(path);
    // Accepted without waiting: the event loop says when someone knocks.
    const int fd = streamSocket(SOCK_NONBLOCK);
    // Only the kiosk's own user may connect: the socket file is made with
    // the mode of the unbound socket (Linux), and set again after.
    const bool ready = fd >= 0 && fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                       bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                       chmod(address.sun_path, S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 16) == 0;
    if (!ready) {
        qCWarning(lcApp, "cannot listen for links on %s: %s", qUtf8Printable(path),
                  qUtf8Printable(systemErrorText(errno)));
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    listener_ = fd;
    path_ = path;
    listening_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(listening_.get(), &QSocketNotifier::activated, this, &LinkServer::acceptConnections);
    return true;
}

void LinkServer::acceptConnections()
{
    for (;;) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(connection->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
        connections_.emplace(fd, std::move(connection));
    }
}

void LinkServer::readFrom(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end()) {
        return;
    }
    QByteArray& received = found->second->received;
    char buffer[1024];
    for (;;) {
        const ssize_t size = recv(fd, buffer, sizeof(buffer), 0);
        if (size < 0 && errno == EINTR) {
            continue;
        }
        if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (size <= 0) {
            drop(fd);
            return;
        }
        received.append(buffer, static_cast<qsizetype>(size));
        if (received.contains('\n')) {
            break;
        }
        if (received.size() > kMaxLinkBytes) {
            qCWarning(lcApp, "a link message longer than %lld bytes was dropped",
                      static_cast<long long>(kMaxLinkBytes));
            drop(fd);
            return;
        }
    }
    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        return;
    }
    const QString link = QString::fromUtf8(received.left(std::min(end, kMaxLinkBytes))).trimmed();
    writeAll(fd, "ok\n");
    drop(fd);
    if (!link.isEmpty() && handler_) {
        handler_(link);
    }
}

void LinkServer::drop(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end()) {
        return;
    }
    // Called from the notifier's own signal: it goes once the signal returns.
    found->second->notifier->setEnabled(false);
    found->second->notifier.release()->deleteLater();
    connections_.erase(found);
    close(fd);
}

bool LinkServer::send(const QString& link, int timeoutMs)
{
    const int fd = connectTo(socketPath());
    if (fd < 0) {
        return false;
    }
    QByteArray message = link.toUtf8();
    message.replace('\n', ' ');
    message.append('\n');
    QByteArray answer;
    bool written = writeAll(fd, message);
    const QDeadlineTimer deadline(timeoutMs);
    while (written && !answer.contains('\n')) {
        pollfd ready{fd, POLLIN, 0};
        const int remaining = static_cast<int>(deadline.remainingTime());
        if (remaining <= 0 || poll(&ready, 1, remaining) <= 0) {
            break;
        }
        char buffer[64];
        const ssize_t size = recv(fd, buffer, sizeof(buffer), 0);
        if (size <= 0) {
            break;
        }
        answer.append(buffer, static_cast<qsizetype>(size));
    }
    close(fd);
    return answer.left(answer.indexOf('\n')).trimmed() == "ok";
}

}  // namespace kivo
