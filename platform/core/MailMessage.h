#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kivo {

// A file carried by a message.
struct MailAttachment {
    QString fileName;    // "fragrance.png"
    QByteArray mimeType; // "image/png"
    QByteArray data;
};

// One message from the kiosk to one recipient: the subject and body are
// plain text in any script; the addresses are already checked (MailAddress).
struct MailMessage {
    QString from;
    QString to;
    QString subject;
    QString body;  // empty: the message has no text part
    QList<MailAttachment> attachments;
};

// Internet message text (MIME) of a MailMessage, with CRLF line ends:
// From, To, a Subject that is an RFC 2047 encoded word wherever it is not
// plain short ASCII (so no catalogue text can add a header), Date,
// Message-ID, and a multipart/mixed body with the text as UTF-8 and every
// attachment in base64, in lines of 76.
class MimeMessage {
public:
    static QByteArray compose(const MailMessage& message, const QDateTime& date);
    // The parts on their own, for tests and for other headers.
    static QByteArray encodeHeaderText(const QString& text);  // the value, folded, without the header name
    static QByteArray formatDate(const QDateTime& date);       // "Mon, 21 Dec 2026 01:25:48 +0000"
    static QByteArray newMessageId(const QString& domain);     // "<hex@domain>"
    static QByteArray base64Lines(const QByteArray& data);     // lines of 76, each ended by CRLF
};

}  // namespace kivo
