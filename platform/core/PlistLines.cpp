/*
 * Maps the slash-joined paths of dictionary keys and array items in an XML property list to their
 * lines, in one streaming pass. A stack of open containers supplies the path: a dictionary
 * contributes the key read last, an array its running index. Containers are pushed at their start
 * tag and popped at their end tag, while scalar values are skipped whole.
 */
#include "platform/core/PlistLines.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace kivo {

namespace {

// One open container: a dictionary waits for its next key, an array counts
// its items.
struct Level {
    bool dictionary = false;
    QString path;
    QString pendingKey;
    int nextIndex = 0;
};

QString joined(const QString& base, const QString& part)
{
    return base.isEmpty() ? part : base + QLatin1Char('/') + part;
}

}  // namespace

PlistLines PlistLines::locate(const QByteArray& data)
{
    PlistLines result;
    // A binary property list has no text lines to point at, so nothing is located and no error is
    // set here.
    if (data.startsWith("bplist")) {
        return result;
    }
    QXmlStreamReader xml(data);
    QList<Level> levels;
    // The path of the value that starts next: a dictionary's pending key or an
    // array's next index. Keys take their own line, array items theirs.
    auto nextPath = [&levels](bool consume) {
        if (levels.isEmpty()) {
            return QString();
        }
        Level& top = levels.last();
        if (top.dictionary) {
            return joined(top.path, top.pendingKey);
        }
        const QString path = joined(top.path, QString::number(top.nextIndex));
        // Only an array advances here; a dictionary's path changes when its next key is read.
        if (consume) {
            ++top.nextIndex;
        }
        return path;
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            const int line = static_cast<int>(xml.lineNumber());
            if (name == QLatin1String("plist")) {
                continue;
            }
            if (name == QLatin1String("key") && !levels.isEmpty() && levels.last().dictionary) {
                levels.last().pendingKey = xml.readElementText();
                // The line is the key's, not its value's. Key b in the dictionary at a records
                // a/b; if its value is an array, the second item is recorded as a/b/1.
                result.lines_.insert(joined(levels.last().path, levels.last().pendingKey), line);
                continue;
            }
            const bool inArray = !levels.isEmpty() && !levels.last().dictionary;
            const QString path = nextPath(true);
            if (inArray) {
                result.lines_.insert(path, line);
            }
            if (name == QLatin1String("dict") || name == QLatin1String("array")) {
                levels.append(Level{name == QLatin1String("dict"), path, {}, 0});
            } else {
                // Moves past the scalar's end tag, so the end branch below has only containers to
                // pop.
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const auto name = xml.name();
            if ((name == QLatin1String("dict") || name == QLatin1String("array")) && !levels.isEmpty()) {
                levels.removeLast();
            }
        }
    }
    // Lines located before the error stay in the result beside its line and text.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        result.errorLine_ = static_cast<int>(xml.lineNumber());
        result.errorText_ = xml.errorString();
    } else if (xml.hasError()) {
        result.errorLine_ = std::max(1, static_cast<int>(xml.lineNumber()));
        result.errorText_ = QStringLiteral("the file ends before the property list does");
    }
    return result;
}

}  // namespace kivo
