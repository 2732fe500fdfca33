#include "platform/core/MailMessage.h"

#include "platform/core/MailAddress.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kBase64Line = 76;
// An encoded word may be 75 characters long; "=?UTF-8?B?" and "?=" take 12,
// leaving 63 for base64, which carries 45 bytes (60 characters) in whole groups.
constexpr int kBytesPerWord = 45;
// Plain ASCII subjects up to this length go as they are.
constexpr int kMaxPlainHeader = 66;

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw) {
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    return raw.toHex();
}

bool isPlainHeaderText(const QString& text)
{
    if (text.size() > kMaxPlainHeader || text.contains(QStringLiteral("=?"))) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

QByteArray encodedWord(const QByteArray& utf8)
{
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

QByteArray partHeaders(const QByteArray& contentType, const QByteArray& disposition)
{
    QByteArray headers = "Content-Type: " + contentType + "\r\n";
    if (!disposition.isEmpty()) {
        headers += "Content-Disposition: " + disposition + "\r\n";
    }
    headers += "Content-Transfer-Encoding: base64\r\n\r\n";
    return headers;
}

// A file name as a quoted MIME parameter: plain ASCII names as they are, any
// other as an encoded word, which mail programs read in file names too.
QByteArray fileNameParameter(const QString& name)
{
    QString safe = name;
    safe.remove(u'"').remove(u'\\');
    if (isPlainHeaderText(safe)) {
        return '"' + safe.toLatin1() + '"';
    }
    return '"' + encodedWord(safe.toUtf8()) + '"';
}

}  // namespace

QByteArray MimeMessage::encodeHeaderText(const QString& text)
{
    if (isPlainHeaderText(text)) {
        return text.toLatin1();
    }
    // Control characters have no place in a header; they become blanks
    // before encoding, so a decoded subject is still one line.
    QString clean = text;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = u' ';
        }
    }
    // One word per slice of at most 45 UTF-8 bytes, never splitting a
    // character (a surrogate pair counts as one), words on lines of their own.
    QList<QByteArray> words;
    QByteArray slice;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        qsizetype length = 1;
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate()) {
            length = 2;
        }
        const QByteArray character = clean.mid(i, length).toUtf8();
        i += length - 1;
        if (slice.size() + character.size() > kBytesPerWord) {
            words.append(encodedWord(slice));
            slice.clear();
        }
        slice += character;
    }
    if (!slice.isEmpty() || words.isEmpty()) {
        words.append(encodedWord(slice));
    }
    return words.join("\r\n ");
}

QByteArray MimeMessage::formatDate(const QDateTime& date)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = date.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' ' + months[d.month() - 1] +
           ' ' + QByteArray::number(d.year()) + ' ' + QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()).toLatin1() +
           " +0000";
}

QByteArray MimeMessage::newMessageId(const QString& domain)
{
    const QString host = domain.isEmpty() ? QStringLiteral("kivo.invalid") : domain;
    return '<' + randomHex(16) + '@' + host.toLatin1() + '>';
}

QByteArray MimeMessage::base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += kBase64Line) {
        lines += encoded.mid(i, kBase64Line);
        lines += "\r\n";
    }
    return lines;
}

QByteArray MimeMessage::compose(const MailMessage& message, const QDateTime& date)
{
    // The boundary holds "=_", which base64 lines and encoded words never do.
    const QByteArray boundary = "=_kivo_" + randomHex(12);
    QByteArray text;
    text += "From: " + message.from.toLatin1() + "\r\n";
    text += "To: " + message.to.toLatin1() + "\r\n";
    text += "Subject: " + encodeHeaderText(message.subject) + "\r\n";
    text += "Date: " + formatDate(date) + "\r\n";
    text += "Message-ID: " + newMessageId(MailAddress::domainOf(message.from)) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    text += "\r\n";
    text += "This is a message in MIME format.\r\n";
    // A multipart body needs one part at least, so a message without
    // attachments keeps its (maybe empty) text part.
    if (!message.body.isEmpty() || message.attachments.isEmpty()) {
        text += "\r\n--" + boundary + "\r\n";
        text += partHeaders("text/plain; charset=UTF-8", {});
        text += base64Lines(message.body.toUtf8());
    }
    for (const MailAttachment& attachment : message.attachments) {
        const QByteArray name = fileNameParameter(attachment.fileName);
        text += "\r\n--" + boundary + "\r\n";
        text += partHeaders(attachment.mimeType + "; name=" + name, "attachment; filename=" + name);
        text += base64Lines(attachment.data);
    }
    text += "\r\n--" + boundary + "--\r\n";
    return text;
}

}  // namespace kivo
