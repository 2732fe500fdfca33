#include "tools/service/LogFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kivo::service {

namespace {

// Whether a JSON number is a whole number that fits in 64 bits: toInteger
// gives its default for anything else, so two different defaults tell.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b) {
        return std::nullopt;
    }
    return a;
}

}  // namespace

std::optional<QList<LogRecord>> parseLogFeed(const std::string& body, std::string& reason)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        reason = "the body is not a JSON array of log records";
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    QList<LogRecord> records;
    records.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const std::string where = "record " + std::to_string(i + 1) + ": ";
        if (!array[i].isObject()) {
            reason = where + "not an object";
            return std::nullopt;
        }
        const QJsonObject object = array[i].toObject();
        const std::optional<qint64> entity = wholeNumber(object.value(QStringLiteral("EntityID")));
        if (!entity) {
            reason = where + "EntityID is not a whole number of at most 64 bits";
            return std::nullopt;
        }
        const std::optional<qint64> action = wholeNumber(object.value(QStringLiteral("ActionType")));
        if (!action) {
            reason = where + "ActionType is not a whole number";
            return std::nullopt;
        }
        if (*action < 1 || *action > 6) {
            reason = where + "ActionType " + std::to_string(*action) + " is not one the kiosk logs (1 to 6)";
            return std::nullopt;
        }
        const QJsonValue createdOn = object.value(QStringLiteral("CreatedOn"));
        if (!createdOn.isString()) {
            reason = where + "CreatedOn is not a string";
            return std::nullopt;
        }
        // No store can keep a NUL inside a text (PostgreSQL refuses it, SQLite
        // would cut it off), so the kiosk is told rather than the row bent.
        if (createdOn.toString().contains(QChar(u'\0'))) {
            reason = where + "CreatedOn contains a NUL character";
            return std::nullopt;
        }
        records.append(LogRecord{*entity, static_cast<int>(*action), createdOn.toString().toUtf8()});
    }
    return records;
}

}  // namespace kivo::service
