/*
 * Hands a link from one process to the kiosk already running for the same user and documents
 * folder, over a local socket. Both ends derive the socket name with serverName(), which is how
 * send() finds the server that listen() opened. A connection carries one line of text and gets
 * "ok" back.
 */
#include "app/LinkChannel.h"

#include "platform/core/Documents.h"
#include "platform/core/Logging.h"

#include <QCryptographicHash>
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

QString LinkServer::serverName()
{
    const QByteArray folder = Documents::path().toUtf8();
    // Sixteen hex digits of the digest keep the name short and of fixed length however long the
    // folder path is; local socket paths have a small length limit.
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("kivo-links-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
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
            // A link may arrive in pieces. An unfinished line stays in the socket's buffer until a
            // later readyRead brings its newline.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLinkBytes) {
                    qCWarning(lcApp, "a link message longer than %lld bytes was dropped",
                              static_cast<long long>(kMaxLinkBytes));
                    socket->abort();
                }
                return;
            }
            // The extra byte leaves room for the newline after a link of exactly kMaxLinkBytes.
            const QString link = QString::fromUtf8(socket->readLine(kMaxLinkBytes + 1)).trimmed();
            // The answer goes out before the handler runs, so a slow handler cannot use up the
            // sender's timeout. "ok" therefore means received, not opened.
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
    // A newline ends the message, so one inside the link would make the server read only the part
    // before it.
    message.replace('\n', ' ');
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The timeout applies to each wait on its own, so the whole call can take longer than
    // timeoutMs.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine().trimmed() == "ok";
}

}  // namespace kivo
