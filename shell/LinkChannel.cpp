#include "shell/LinkChannel.h"

#include "platform/core/Documents.h"
#include "platform/core/Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace kivo {

LinkServer::LinkServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &LinkServer::acceptConnections);
}

LinkServer::~LinkServer() = default;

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

bool LinkServer::listen()
{
    const QString name = serverName();
    // Someone answers: another kiosk runs on this folder and keeps the name.
    // Nobody answers: a socket left there belongs to a kiosk that ended
    // without cleaning up, and is replaced.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        qCWarning(lcApp, "cannot listen for links on %s: %s", qUtf8Printable(name),
                  qUtf8Printable(server_->errorString()));
        return false;
    }
    return true;
}

void LinkServer::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLinkBytes) {
                    qCWarning(lcApp, "a link message longer than %lld bytes was dropped",
                              static_cast<long long>(kMaxLinkBytes));
                    socket->abort();
                }
                return;
            }
            const QString link = QString::fromUtf8(socket->readLine(kMaxLinkBytes + 1)).trimmed();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (!link.isEmpty() && handler_) {
                handler_(link);
            }
        });
    }
}

bool LinkServer::send(const QString& link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray message = link.toUtf8();
    message.replace('\n', ' ');
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine().trimmed() == "ok";
}

}  // namespace kivo
