/*
 * Takes a raw mail message apart into headers and decoded parts. readMail cuts the message at its
 * first blank line, looks for a boundary in the Content-Type header and runs the same cut on each
 * piece between boundary lines before undoing its transfer encoding. Header values stay raw in the
 * maps, and ReadMail::header decodes their encoded words only when asked.
 */
#include "tests/support/MailReader.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace kivo::test {

namespace {

// Header block and body of a message or part; headers unfolded.
void split(const QByteArray& text, QMap<QByteArray, QByteArray>& headers, QList<QByteArray>* names, QByteArray& body)
{
    QByteArray normal = text;
    // With CRLF reduced to LF, the blank-line search and the line loops here and in readMail need
    // to know one line ending only.
    normal.replace("\r\n", "\n");
    // Without a blank line the whole text counts as headers and the body is empty.
    const qsizetype end = normal.indexOf("\n\n");
    const QByteArray head = end < 0 ? normal : normal.left(end);
    body = end < 0 ? QByteArray() : normal.mid(end + 2);
    QByteArray current;
    // Stores the header gathered so far. Text without a colon, or with nothing before it, is
    // dropped. A repeated name overwrites its value in the map, while the name list gets an entry
    // for each occurrence.
    auto flush = [&] {
        const qsizetype colon = current.indexOf(':');
        if (colon > 0) {
            const QByteArray name = current.left(colon).trimmed().toLower();
            headers.insert(name, current.mid(colon + 1).trimmed());
            if (names != nullptr) {
                names->append(name);
            }
        }
        current.clear();
    };
    for (const QByteArray& line : head.split('\n')) {
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            current += line;  // a folded line continues the header
        } else {
            flush();
            current = line;
        }
    }
    // The last header has no following line to trigger its flush.
    flush();
}

// Undoes the Q encoding of headers, where "_" is a space: "a_b=21" gives "a b!". The result is
// bytes, since the character set is the caller's to apply.
QByteArray decodeQ(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '_') {
            out += ' ';
        } else if (text.at(i) == '=' && i + 2 < text.size()) {
            out += QByteArray::fromHex(text.mid(i + 1, 2));
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// An "=" at the end of a line is a soft break and vanishes with its line feed, so "a=\nb" gives
// "ab", while "=3D" gives "=". This counts on split having turned CRLF into LF.
QByteArray decodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '=' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            ++i;
        } else if (text.at(i) == '=' && i + 2 < text.size()) {
            out += QByteArray::fromHex(text.mid(i + 1, 2));
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

}  // namespace

QString decodeEncodedWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    const QString text = QString::fromLatin1(value);
    QString out;
    qsizetype last = 0;
    bool previousWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(last, m.capturedStart() - last);
        // White space between two encoded words is not part of the text.
        if (!(previousWasWord && between.trimmed().isEmpty())) {
            out += between;
        }
        const QByteArray payload = m.captured(3).toLatin1();
        const QByteArray bytes = m.captured(2).toUpper() == QLatin1String("B") ? QByteArray::fromBase64(payload)
                                                                               : decodeQ(payload);
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        // A character set that Qt does not know falls back to Latin-1, so the bytes still show up
        // in the result.
        out += decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
        last = m.capturedEnd();
        previousWasWord = true;
    }
    out += text.mid(last);
    return out;
}

QByteArray headerParameter(const QByteArray& value, const QByteArray& name)
{
    for (QByteArray piece : value.split(';')) {
        piece = piece.trimmed();
        // The parameter name is matched in any case, but the value keeps its own, because
        // boundaries are compared exactly.
        if (piece.toLower().startsWith(name.toLower() + '=')) {
            QByteArray v = piece.mid(name.size() + 1).trimmed();
            if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2) {
                v = v.mid(1, v.size() - 2);
            }
            return v;
        }
    }
    return {};
}

QString ReadMail::header(const QByteArray& name) const
{
    return decodeEncodedWords(headers.value(name.toLower()));
}

// The pointer leads into `parts`, so it holds only while this ReadMail lives and its list is
// unchanged.
const MailPart* ReadMail::part(const QByteArray& type) const
{
    for (const MailPart& p : parts) {
        if (p.headers.value("content-type").toLower().startsWith(type.toLower())) {
            return &p;
        }
    }
    return nullptr;
}

ReadMail readMail(const QByteArray& text)
{
    ReadMail mail;
    QByteArray body;
    split(text, mail.headers, &mail.headerNames, body);
    const QByteArray boundary = headerParameter(mail.headers.value("content-type"), "boundary");
    if (boundary.isEmpty()) {
        return mail;
    }
    const QByteArray delimiter = "--" + boundary;
    const QList<QByteArray> lines = body.split('\n');
    QByteArray current;
    bool inPart = false;
    // Runs at each boundary line. Before the first one inPart is false, so a preamble is not taken
    // for a part.
    auto finish = [&] {
        if (!inPart) {
            return;
        }
        MailPart part;
        QByteArray raw;
        split(current, part.headers, nullptr, raw);
        const QByteArray encoding = part.headers.value("content-transfer-encoding").toLower();
        if (encoding == "base64") {
            part.body = QByteArray::fromBase64(QByteArray(raw).replace('\n', ""));
        } else if (encoding == "quoted-printable") {
            part.body = decodeQuotedPrintable(raw);
        } else {
            part.body = raw;
        }
        mail.parts.append(part);
    };
    for (const QByteArray& line : lines) {
        if (line == delimiter || line == delimiter + "--") {
            finish();
            current.clear();
            inPart = line == delimiter;
            if (!inPart) {
                break;
            }
            continue;
        }
        if (inPart) {
            current += line + '\n';
        }
    }
    return mail;
}

}  // namespace kivo::test
