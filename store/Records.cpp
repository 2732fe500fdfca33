/*
 * Turns catalogue records into key and text pairs for diagnostic output. describedFields walks a
 * record's field list and picks a describedValue overload by each field's C++ type. KivoObject's
 * methods reach that list through the virtual keyPathValues(), so they work for records of
 * different classes. Absence travels as an invalid QVariant until describeValue turns it into
 * text.
 */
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
    // An empty string stays a valid value and prints as nothing. A null one must become an invalid
    // QVariant here, because in Qt 6 a QVariant holding a null QString is not itself null.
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

}  // namespace

template <typename R>
QList<std::pair<QString, QVariant>> describedFields(const R& record)
{
    QList<std::pair<QString, QVariant>> values;
    // The lambda is compiled for each field type it is handed, whatever its FieldUse, so a field
    // type without a describedValue overload breaks the build. A plain int field would be
    // ambiguous between the qint64 and bool overloads.
    forEachField(record, [&values](const char* key, const auto& value, FieldUse use) {
        if (use == FieldUse::Described) {
            values.append({QString::fromLatin1(key), describedValue(value)});
        }
    });
    return values;
}

QStringList KivoObject::keyPaths() const
{
    QStringList paths;
    for (const auto& [key, value] : keyPathValues()) {
        paths.append(key);
    }
    return paths;
}

// Builds the whole list, then scans it. An unknown key and an absent value both give an invalid
// QVariant, so the caller cannot tell them apart.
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
        // The suffix is fixed text, so the time has to be converted to UTC first: 11:00 at one
        // hour ahead of UTC prints as 10:00:00 +0000.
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
        // The two-argument arg() replaces both markers in one pass, so a value that itself
        // contains "%1" is printed unchanged.
        result += QStringLiteral("%1: %2\n").arg(key, describeValue(value));
    }
    return result;
}

// Every described record.
template QList<std::pair<QString, QVariant>> describedFields(const Fragrance&);
template QList<std::pair<QString, QVariant>> describedFields(const Brand&);
template QList<std::pair<QString, QVariant>> describedFields(const BrandConsolidated&);
template QList<std::pair<QString, QVariant>> describedFields(const Family&);
template QList<std::pair<QString, QVariant>> describedFields(const Gender&);
template QList<std::pair<QString, QVariant>> describedFields(const Note&);
template QList<std::pair<QString, QVariant>> describedFields(const SubNote&);
template QList<std::pair<QString, QVariant>> describedFields(const NoteConsolidated&);
template QList<std::pair<QString, QVariant>> describedFields(const Accord&);
template QList<std::pair<QString, QVariant>> describedFields(const AccordType&);
template QList<std::pair<QString, QVariant>> describedFields(const Pyramid&);
template QList<std::pair<QString, QVariant>> describedFields(const PyramidType&);
template QList<std::pair<QString, QVariant>> describedFields(const Story&);
template QList<std::pair<QString, QVariant>> describedFields(const CreativeDirection&);
template QList<std::pair<QString, QVariant>> describedFields(const Owner&);
template QList<std::pair<QString, QVariant>> describedFields(const Supplier&);
template QList<std::pair<QString, QVariant>> describedFields(const Perfumer&);
template QList<std::pair<QString, QVariant>> describedFields(const PerfumerFragranceLink&);
template QList<std::pair<QString, QVariant>> describedFields(const BottleDesigner&);
// The template's body is visible in this source file alone, so a new described record needs its
// own line in this list or linking fails.
template QList<std::pair<QString, QVariant>> describedFields(const FragranceStyle&);

}  // namespace kivo
