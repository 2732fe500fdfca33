/*
 * Turns zero-terminated UTF-16 text into a QString, keeping null apart from empty, and left-pads
 * text with a repeating pattern.
 */
#include "util/StringUtil.h"

namespace kivo {

QString stringFromDBString(const void* utf16)
{
    if (utf16 == nullptr) {
        return {};
    }
    const auto* units = static_cast<const char16_t*>(utf16);
    qsizetype length = 0;
    while (units[length] != 0) {
        ++length;
    }
    // QString(const QChar*, 0) would be null; an empty column must read as empty text.
    if (length == 0) {
        return QString(QLatin1String(""));
    }
    return QString(reinterpret_cast<const QChar*>(units), length);
}

QString stringByPaddingTheLeftToLength(const QString& text, qsizetype length, const QString& pad,
                                       qsizetype startIndex)
{
    // An empty pad leaves the text as it is; it would also make the modulo below divide by zero.
    if (text.size() >= length || pad.isEmpty()) {
        return text;
    }
    const qsizetype missing = length - text.size();
    QString prefix;
    prefix.reserve(missing);
    // With pad "ab", startIndex 1 and three units missing, the prefix is "bab".
    for (qsizetype i = 0; i < missing; ++i) {
        prefix.append(pad.at((startIndex + i) % pad.size()));
    }
    return prefix + text;
}

}  // namespace kivo
