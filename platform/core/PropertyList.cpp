/*
 * Converts between libplist node trees and Qt values with two mirrored recursive walks:
 * toVariant() copies a parsed tree into variants, and fromVariant() builds a new tree from them.
 * Reading a file goes through readFile(), fromData() and toVariant(). Writing goes through toXml()
 * and fromVariant(), then through fromData() as a check before AtomicFile replaces the file. No
 * state is kept between calls, and a PlistPtr frees each tree when the call that made it ends.
 */
#include "platform/core/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <limits>
#include <memory>

namespace kivo {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kPlistEpochOffset = 978307200;

// plist_free() on a root releases the whole tree, so a PlistPtr may hold a root only, not a child
// that an array or dictionary still owns.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies all it reads, so the result stays valid after the tree is freed.
QVariant toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // libplist keeps negative integers as their two's complement.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        QString result = QString::fromUtf8(text != nullptr ? text : "");
        free(text);
        return QVariant(result);
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray result(bytes, static_cast<qsizetype>(length));
        free(bytes);
        return QVariant(result);
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The node counts from 2001, Qt from 1970: sec 0 and usec 500000 give 978307200500 ms.
        // Anything below a millisecond is dropped.
        const qint64 ms = (static_cast<qint64>(sec) + kPlistEpochOffset) * 1000 + usec / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            list.append(toVariant(plist_array_get_item(node, i)));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // The key arrives as a copy to be freed here, while the value still belongs to the
            // tree. A null key marks the end of the dictionary.
            plist_dict_next_item(node, it, &key, &value);
            if (key == nullptr) {
                break;
            }
            map.insert(QString::fromUtf8(key), toVariant(value));
            free(key);
        }
        free(it);
        return QVariant(map);
    }
    default:
        // A node type with no case above becomes an invalid variant, so fromData() can succeed and
        // still contain one.
        return {};
    }
}

// The caller owns the returned node. Adding a child to an array or dictionary hands it over, so
// freeing the root is enough.
plist_t fromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        // Rounds down before 2001 too, so the microseconds are not negative: ms -1500 gives sec -2
        // and usec 500000, where plain division would give -1 and -500000.
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((ms - sec * 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList()) {
            plist_array_append_item(array, fromVariant(item));
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_dict_set_item(dict, it.key().toUtf8().constData(), fromVariant(it.value()));
        }
        return dict;
    }
    default:
        // Every other type is stored as its text, and so reads back as a string.
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

}  // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray& data)
{
    // libplist takes a 32-bit length; this bound keeps the cast below from cutting a size short.
    if (data.isEmpty() || data.size() > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
    if (root == nullptr) {
        return std::nullopt;
    }
    PlistPtr owner(root);
    return toVariant(root);
}

std::optional<QVariant> PropertyList::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return fromData(file.readAll());
}

QByteArray PropertyList::toXml(const QVariant& value)
{
    PlistPtr root(fromVariant(value));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    // Without text from libplist this is empty, which fromData() refuses, so writeFileAtomically()
    // then leaves the old file alone.
    QByteArray result(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    return result;
}

bool PropertyList::writeFileAtomically(const QString& path, const QVariant& value, FileAccess access,
                                       QString* error)
{
    const QByteArray xml = toXml(value);
    QString reason;
    // This proves that the XML parses, not that it holds the same values.
    if (!fromData(xml)) {
        reason = QStringLiteral("the property list for %1 would not read back; not written").arg(path);
    } else {
        reason = AtomicFile::write(path, xml, access);
    }
    // A null reason means success, so a successful write also resets the caller's error text.
    if (error != nullptr) {
        *error = reason;
    }
    return reason.isNull();
}

}  // namespace kivo
