#pragma once

#include "platform/core/AtomicFile.h"

#include <QByteArray>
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
    // Writes the XML form through an AtomicFileWriter, so that a crash or a
    // failed write leaves the old file whole. The XML is parsed back before
    // anything is written: a form that would not read back never replaces a
    // file. The new file is by default readable by its owner only, since the
    // user defaults hold the service token. False, with `error` set when
    // given, when nothing was published.
    static bool writeFileAtomically(const QString& path, const QVariant& value,
                                    FileAccess access = FileAccess::OwnerOnly, QString* error = nullptr);
};

}  // namespace kivo
