#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QVariant>

#include <optional>

namespace kivo {

// Property lists (XML or binary) to and from Qt values, through libplist.
// Dictionaries become QVariantMap, arrays QVariantList, strings QString,
// booleans bool, integers qint64, reals double, dates QDateTime (UTC) and data
// QByteArray.
class PropertyList {
public:
    // The value of a property list held in memory; none when it does not parse.
    static std::optional<QVariant> fromData(const QByteArray& data);
    // The value of a property-list file; none when it is missing or unreadable.
    static std::optional<QVariant> readFile(const QString& path);
    // The XML form of a value.
    static QByteArray toXml(const QVariant& value);
    // Writes the XML form to a temporary file beside `path` and renames it over
    // `path`, so that a crash leaves either the old file or the new one whole.
    // The new file gets `permissions` (by default readable by its owner only,
    // since the user defaults hold the service token).
    static bool writeFileAtomically(const QString& path, const QVariant& value,
                                    QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                                           QFileDevice::WriteOwner);
};

}  // namespace kivo
