#include "tools/service/LogStore.h"

#include "tools/service/PostgresLogStore.h"
#include "tools/service/SqliteLogStore.h"

#include <QCryptographicHash>
#include <QRegularExpression>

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

}  // namespace kivo::service
