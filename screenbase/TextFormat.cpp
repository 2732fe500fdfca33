/*
 * Copies a format character by character, swapping its first placeholder for the argument; unknown
 * or later markers stay as written.
 */
#include "screenbase/TextFormat.h"

namespace kivo {

QString formatText(const QString& format, const QString& argument)
{
    static const char* const kPlaceholders[] = {"@", "d", "i", "ld", "lu", "u", "1"};
    QString result;
    result.reserve(format.size() + argument.size());
    bool filled = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A '%' at the very end has nothing after it to test and is copied.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            result.append(c);
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        bool matched = false;
        if (!filled) {
            for (const char* placeholder : kPlaceholders) {
                const QLatin1String p(placeholder);
                if (QStringView(format).mid(i + 1).startsWith(p)) {
                    result.append(argument);
                    // Skips the placeholder's letters; the loop's own ++i passes the '%'. For
                    // "%ld", i moves by 2 and then by 1.
                    i += p.size();
                    filled = true;
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) {
            result.append(c);
        }
    }
    return result;
}

}  // namespace kivo
