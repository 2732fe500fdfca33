#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace kivo::test {

// A received message taken apart the way a mail program reads it, written
// independently of the kiosk's composer: headers unfolded (names in lower
// case), encoded words of either kind (B and Q) decoded, parts of a
// multipart body with their transfer encoding undone.
struct MailPart {
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

struct ReadMail {
    QMap<QByteArray, QByteArray> headers;
    QList<QByteArray> headerNames;  // in order, repeated names repeated
    QList<MailPart> parts;

    QString header(const QByteArray& name) const;  // decoded
    // The first part whose Content-Type starts with `type`; null when none.
    const MailPart* part(const QByteArray& type) const;
};

ReadMail readMail(const QByteArray& text);
QString decodeEncodedWords(const QByteArray& value);
// The value of a parameter ("boundary", "filename") in a header value.
QByteArray headerParameter(const QByteArray& value, const QByteArray& name);

}  // namespace kivo::test
