#pragma once

#include "platform/core/SmtpSender.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivo {

// Follows one SMTP conversation as libcurl's debug callback shows it: which
// command went out last and what the server answered. It tells whether the
// server's final acceptance of the message arrived (which makes the message
// sent, whatever happens after it) and which refusal ended the conversation.
// Only the verbs of our commands are kept (an AUTH line carries the
// password), and the customer's address is cut out of the server's text.
//
// Threads: one conversation, on the thread that runs it.
class SmtpDialogue {
public:
    struct Reply {
        QByteArray command;  // the verb it answered: "MAIL", "RCPT", "DATA", "AUTH", ... ("" for the greeting)
        int code = 0;
        QString text;  // the whole last line, code first, the recipient's address replaced by "recipient"
    };

    explicit SmtpDialogue(QString recipient);

    // A line we sent (libcurl's CURLINFO_HEADER_OUT).
    void commandSent(const QByteArray& line);
    // Reply lines from the server (CURLINFO_HEADER_IN).
    void replyReceived(const QByteArray& lines);

    // The server answered the message text with 2xx.
    bool messageAccepted() const { return accepted_; }
    // The server's EHLO reply offered a login (AUTH).
    bool offersLogin() const { return offersLogin_; }
    // The last 4xx or 5xx reply, if any.
    const std::optional<Reply>& refusal() const { return refusal_; }

    // What a refusal means for the customer: a 4xx is temporary; 550, 551 or
    // 553 to RCPT is their address (unless its enhanced code says policy,
    // 5.7.x); every other refusal (login, relay policy, the message) is the
    // shop's mail not working.
    static SmtpOutcome outcomeFor(const Reply& reply);

private:
    QString recipient_;
    QByteArray lastCommand_;
    bool awaitingFinal_ = false;
    bool accepted_ = false;
    bool offersLogin_ = false;
    std::optional<Reply> refusal_;
};

}  // namespace kivo
