#include "store/Records.h"

#include "store/RecordFields.h"

#include <QTimeZone>

namespace kivo {

QVariant dateValue(const Date& date)
{
    return date ? QVariant(*date) : QVariant();
}

namespace {

// A field's value as a described value: absent text and dates stay absent.
QVariant describedValue(qint64 value)
{
    return value;
}
QVariant describedValue(bool value)
{
    return value;
}
QVariant describedValue(const QString& value)
{
    return value.isNull() ? QVariant() : QVariant(value);
}
QVariant describedValue(const Date& value)
{
    return dateValue(value);
}
QVariant describedValue(const BrandPtr&)
{
    return {};  // a record inside a record is never described
}

// The Described fields of `record` (RecordFields.h) with their values.
template <typename R>
QList<std::pair<QString, QVariant>> describedFields(const R& record)
{
    QList<std::pair<QString, QVariant>> values;
    forEachField(record, [&values](const char* key, const auto& value, FieldUse use) {
        if (use == FieldUse::Described) {
            values.append({QString::fromLatin1(key), describedValue(value)});
        }
    });
    return values;
}

}  // namespace

QStringList KivoObject::keyPaths() const
{
    QStringList paths;
    for (const auto& [key, value] : keyPathValues()) {
        paths.append(key);
    }
    return paths;
}

QVariant KivoObject::valueForKeyPath(const QString& keyPath) const
{
    for (const auto& [key, value] : keyPathValues()) {
        if (key == keyPath) {
            return value;
        }
    }
    return {};
}

QString KivoObject::describeValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QStringLiteral("(null)");
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return value.toDateTime().toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral(" +0000");
    default:
        return value.toString();
    }
}

QString KivoObject::descriptionForKeyPaths() const
{
    QString result = QStringLiteral("\n\nClass name: %1\n").arg(className());
    for (const auto& [key, value] : keyPathValues()) {
        result += QStringLiteral("%1: %2\n").arg(key, describeValue(value));
    }
    return result;
}

QList<std::pair<QString, QVariant>> Fragrance::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Brand::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> BrandConsolidated::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Family::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Gender::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Note::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> SubNote::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> NoteConsolidated::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Accord::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> AccordType::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Pyramid::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> PyramidType::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Story::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> CreativeDirection::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Owner::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Supplier::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> Perfumer::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> PerfumerFragranceLink::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> BottleDesigner::keyPathValues() const
{
    return describedFields(*this);
}

QList<std::pair<QString, QVariant>> FragranceStyle::keyPathValues() const
{
    return describedFields(*this);
}

}  // namespace kivo
