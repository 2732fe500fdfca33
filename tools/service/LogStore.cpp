/*
 * Chooses which database holds the activity records and derives two values from them: the digest
 * of an upload and the time of a record. open() looks only at the form of the store text and
 * passes it on to the PostgreSQL or the SQLite store. uploadDigest() is what a repeat upload is
 * recognised by, and createdAt() turns a kiosk's creation text into UTC, or into an empty array
 * when it is not a time.
 */
#include "tools/service/LogStore.h"

#include "tools/service/PostgresLogStore.h"
#include "tools/service/SqliteLogStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace kivo::service {

bool LogStore::isPostgresConnectionString(const QString& store)
{
    static const QRegularExpression keywordValue(QStringLiteral("^\\s*[a-z_]+\\s*=\\s*\\S"));
    return store.startsWith(QLatin1String("postgresql://")) || store.startsWith(QLatin1String("postgres://")) ||
           keywordValue.match(store).hasMatch();
}

std::unique_ptr<LogStore> LogStore::open(const QString& store, int connections, QString& error)
{
    if (isPostgresConnectionString(store)) {
        return PostgresLogStore::open(store, connections, error);
    }
    return SqliteLogStore::open(store, error);
}

// Kept digests are compared with new ones, so a change to these bytes or their order makes uploads
// already stored look new.
QByteArray LogStore::uploadDigest(const QList<LogRecord>& records)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const LogRecord& record : records) {
        // Separators between the numbers and a length before the text, so the
        // fields of different records never run together.
        hash.addData(QByteArray::number(record.entityId));
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(QByteArray::number(record.actionType));
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(QByteArray::number(record.createdOn.size()) + ':');
        hash.addData(record.createdOn);
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return hash.result().toHex();
}

QByteArray LogStore::createdAt(const QByteArray& createdOn)
{
    static const QRegularExpression time(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|([+-])(\d{2})(?::?(\d{2}))?)?$)"));
    const QRegularExpressionMatch match = time.match(QString::fromUtf8(createdOn));
    if (!match.hasMatch()) {
        return {};
    }
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // The fraction is cut or padded to three digits: .5 gives 500 ms and .123456789 gives 123 ms.
    const int milliseconds = match.captured(7).isEmpty() ? 0 : match.captured(7).left(3).leftJustified(3, u'0').toInt();
    // Missing seconds capture nothing, which toInt() reads as 0.
    const QTime clock(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !clock.isValid()) {
        return {};
    }
    int offset = 0;
    if (!match.captured(9).isEmpty()) {
        if (number(10) > 23 || number(11) > 59) {
            return {};
        }
        // +02:00 gives 7200 seconds, so 08:30 becomes 06:30 UTC; -02:00 gives -7200 and 10:30 UTC.
        offset = (number(10) * 3600 + number(11) * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime at(date, clock, QTimeZone(offset));
    return QLocale::c().toString(at.toUTC(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toUtf8();
}

}  // namespace kivo::service
