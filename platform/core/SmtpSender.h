#pragma once

#include "platform/core/MailMessage.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

namespace kivo {

// Where and how the kiosk sends mail: the configuration's `smtp_url` and
// `smtp_from`, and the account password provisioned with
// `kivo --set-smtp-password` (an owner-only file in the documents folder).
// The account's user name is the URL's user part, else the sender address.
struct SmtpSettings {
    QString url;
    QString from;
    QString password;  // empty: no login
    QString caFile;    // the shop's CA certificates beside the system's (TlsTrust); empty: none
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds transferTimeout{60000};

    // The server, sender and CA file of `configuration` (the kiosk's values)
    // and the password file as it is now; `url` is empty when the kiosk has no server.
    static SmtpSettings fromConfiguration(const QVariantMap& configuration);
    static QString passwordFilePath();  // "smtp-password" in the documents folder
    bool isConfigured() const { return !url.trimmed().isEmpty(); }
};

// How a server URL is spoken to. A server elsewhere is only ever reached over
// TLS: smtps:// from the first byte, or smtp:// upgraded with STARTTLS, which
// is then required (a server that does not offer it gets nothing). Only a
// server on this machine may be spoken to in the clear.
enum class SmtpSecurity {
    ImplicitTls,       // smtps://
    StartTlsRequired,  // smtp:// to another machine
    LoopbackPlain,     // smtp:// to 127.0.0.0/8, ::1 or localhost
    Refused,           // another scheme, no host, or a password in the URL
};

enum class SmtpOutcome {
    Sent,
    NotConfigured,    // no smtp_url
    BadSettings,      // the URL or the sender address cannot be used
    BadRecipient,     // not exactly one valid address
    RecipientRefused, // the server would not take the recipient's address (550, 551 or 553 to RCPT)
    TemporaryFailure, // the server answered 4xx: worth trying again later
    Rejected,         // the server refused the login, the relay (policy) or the message
    Unreachable,      // no connection, or TLS could not be set up
    TimedOut,
    Failed,           // the connection broke off, or anything else
};

// What became of one message: only Sent means the server took it, and it
// does once the server's final acceptance of the message arrived, whatever
// happens after (a QUIT that goes unanswered, the time running out). The
// description is a plain English line for the log with the server's code and
// text; it never holds the recipient's address or the password.
struct SmtpResult {
    SmtpOutcome outcome = SmtpOutcome::Failed;
    QString description;
    bool sent() const { return outcome == SmtpOutcome::Sent; }
};

// Sends mail over SMTP with libcurl, one message to one recipient. Servers'
// certificates and host names are always verified, against the system's store
// and the shop's `ca_file` (TlsTrust). send() works on a thread of its own, so
// the screens never wait on a mail server. Each message has the settings'
// bounds: `connectTimeout` to reach the server, and `transferTimeout` for the
// whole conversation, checked at least once a second, so that a server that
// stops answering is given up on within about a second of the bound.
//
// Ownership: the kiosk's KioskApplication owns one and hands it on through
// KioskServices; a test makes its own. Its thread starts with the first
// message (and libcurl is loaded then) and is stopped when the sender is
// destroyed: a transfer still running is abandoned, its completion dropped.
// Threads: send() and pendingMessages() from any thread; completions run on
// the main thread; sendNow() blocks whichever thread calls it.
class SmtpSender {
public:
    using Completion = std::function<void(const SmtpResult&)>;

    SmtpSender();

    static SmtpSecurity securityFor(const QUrl& url);

    // Sends on the calling thread and returns when done; for the worker and tests.
    static SmtpResult sendNow(const SmtpSettings& settings, const MailMessage& message);

    // Sends on the worker thread; `completion` runs on the main thread, once,
    // unless `context` is gone by then.
    void send(SmtpSettings settings, MailMessage message, QObject* context, Completion completion);

    // Messages handed to send() whose completion has not run yet.
    int pendingMessages() const;

    SmtpSender(const SmtpSender&) = delete;
    SmtpSender& operator=(const SmtpSender&) = delete;
    ~SmtpSender();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace kivo
