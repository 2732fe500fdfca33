#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace kivo::test {

// A Postfix of the test's own: `postfix -c DIR` with its configuration,
// queue, data, mailboxes and log (maillog_file) in a scratch folder,
// listening on free loopback ports only, never the machine's mail service.
// It takes mail for the domain "shop.test" (mailboxes "anna" and "busy") into
// maildirs and delivers nothing elsewhere. Each listener is one way a shop's
// server is set up; the TLS ones need STARTTLS and a login, and present a
// certificate for "mail.localhost" from a private CA, one for another name
// from that CA, or a self-signed one.
//
// Ownership: owns the Postfix instance (stopped with the object) and its folder.
// Threads: made, used and destroyed on the test's thread.
class PostfixServer {
public:
    enum class Listener {
        Open,           // no login; relaying refused, "busy" answered 450, unknown mailboxes 550
        Login,          // a login required (PLAIN and LOGIN offered)
        LoginOnly,      // a login required, only the LOGIN mechanism offered
        Tls,            // STARTTLS and a login required; certificate from the private CA
        TlsWrongName,   // the same, with a certificate for "mail.other.test"
        TlsSelfSigned,  // the same, with a self-signed certificate for "mail.localhost"
    };
    static constexpr const char* kUser = "kiosk@kivo.test";
    static constexpr const char* kPassword = "Pa55-wört";

    PostfixServer();
    ~PostfixServer();
    PostfixServer(const PostfixServer&) = delete;
    PostfixServer& operator=(const PostfixServer&) = delete;

    bool isRunning() const { return running_; }
    // Why the server is not running; a skip message when Postfix is missing.
    QString failure() const { return failure_; }
    bool isMissing() const { return missing_; }

    // "smtp://127.0.0.1:PORT" for the plain listeners, and
    // "smtp://mail.localhost:PORT" for the TLS ones (a name the kiosk treats
    // as another machine's, which libcurl resolves to loopback itself).
    QString url(Listener listener) const;
    // The private CA's certificate (PEM), for `ca_file`.
    QString caFile() const;
    // The messages delivered to a mailbox of shop.test, waiting (at most
    // 20 s) until there are `count`.
    QList<QByteArray> delivered(const QString& mailbox, int count = 1) const;
    // Postfix's log so far.
    QString log() const;

private:
    bool prepare();
    bool writeCertificates();
    bool runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {});
    QString path(const QString& name) const;

    QTemporaryDir scratch_;
    QMap<Listener, int> ports_;
    bool running_ = false;
    bool missing_ = false;
    QString failure_;
};

}  // namespace kivo::test
