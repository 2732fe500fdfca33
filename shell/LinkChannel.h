#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace kivo {

// Hands product-code links from a second `kivo --open-url URL` to the kiosk
// that is already running, over a local socket. The socket is named after the
// user and the documents folder, so two kiosks with different data folders do
// not take each other's links, and only the kiosk's own user may connect. It
// lives in the runtime folder (RUNTIME_DIRECTORY, else XDG_RUNTIME_DIR) when
// there is one, so that a shell reaches a kiosk whose temporary folder is
// private to it. The socket is a Unix stream socket watched by the event loop
// (what Qt Core offers), so the kiosk needs no network library to start.
//
// Ownership: the running kiosk owns one LinkServer, which owns its listening
// socket, the connections it has accepted and the socket file (removed when
// the server goes); the sender side is the static send().
//
// Threads: the server lives on the main thread and hands links over there;
// send() runs on the thread of the second kiosk process that calls it.
class LinkServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& link)>;

    explicit LinkServer(Handler handler, QObject* parent = nullptr);
    ~LinkServer() override;

    // Starts listening; a socket left behind by a kiosk that died is removed
    // first. False when another kiosk answers on the name already.
    bool listen();

    // The socket name for the current user and documents folder: a path in
    // runtimeFolder(), or a bare name (in the temporary folder) without one.
    static QString serverName();
    // Where that socket is: serverName() when it is a path, else the bare
    // name in the temporary folder.
    static QString socketPath();
    // The runtime folder the socket goes in; empty when there is none.
    static QString runtimeFolder();
    // Sends `link` to the running kiosk and waits (at most `timeoutMs`) for
    // its acknowledgement. False when no kiosk is running.
    static bool send(const QString& link, int timeoutMs = 2000);

    // Links are short; a longer message is dropped.
    static constexpr qsizetype kMaxLinkBytes = 4096;

private:
    struct Connection;
    void acceptConnections();
    void readFrom(int fd);
    void drop(int fd);

    Handler handler_;
    int listener_ = -1;
    QString path_;
    std::unique_ptr<QSocketNotifier> listening_;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace kivo
