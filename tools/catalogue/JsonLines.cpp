/*
 * Turns records and single values into JSON text, gathered in line_ and flushed by endLine. The
 * appendRecord template in the header walks a record's fields and picks an appendValue overload by
 * each field's type; a fragrance's brand leads back into appendRecord and so nests inside the same
 * line. Both the static quoted and the member text go through appendQuoted, so strings are escaped
 * alike everywhere.
 */
#include "tools/catalogue/JsonLines.h"

#include <charconv>

namespace kivo::tools {

namespace {

// Must cover the same characters that appendEscaped rewrites; one missing here would be copied raw
// by the plain path of appendQuoted.
bool needsEscape(char16_t c)
{
    return c < 0x20 || c == u'"' || c == u'\\';
}

// Appends UTF-8 bytes with JSON's escapes.
void appendEscaped(std::string& out, const char* bytes, qsizetype size)
{
    static const char kHex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[static_cast<unsigned char>(c) >> 4];
                out += kHex[static_cast<unsigned char>(c) & 0xf];
            } else {
                out += c;
            }
        }
    }
}

void appendQuoted(std::string& out, const QString& value)
{
    // Null and empty differ: a null string gives the bare word null, an empty one gives a pair of
    // quotes.
    if (value.isNull()) {
        out += "null";
        return;
    }
    out += '"';
    // Most catalogue text is plain ASCII with nothing to escape: it is copied
    // across as it stands. Anything else goes through Qt's UTF-8 encoder.
    bool plain = true;
    for (const QChar c : value) {
        if (c.unicode() >= 0x80 || needsEscape(c.unicode())) {
            plain = false;
            break;
        }
    }
    if (plain) {
        const qsizetype start = static_cast<qsizetype>(out.size());
        out.resize(static_cast<size_t>(start + value.size()));
        char* to = out.data() + start;
        for (const QChar c : value) {
            *to++ = static_cast<char>(c.unicode());
        }
    } else {
        const QByteArray utf8 = value.toUtf8();
        appendEscaped(out, utf8.constData(), utf8.size());
    }
    out += '"';
}

}  // namespace

std::string JsonLineWriter::quoted(const QString& value)
{
    std::string out;
    appendQuoted(out, value);
    return out;
}

void JsonLineWriter::text(const QString& value)
{
    appendQuoted(line_, value);
    endLine();
}

void JsonLineWriter::appendRecord(const KivoObject& record)
{
    // The casts recover the concrete type so that the template overload is chosen. Passing the
    // base reference on would call this same method again without end.
    if (const auto* brand = dynamic_cast<const Brand*>(&record)) {
        appendRecord(*brand);
    } else if (const auto* group = dynamic_cast<const BrandConsolidated*>(&record)) {
        appendRecord(*group);
    } else {
        line_ += "null";
    }
}

void JsonLineWriter::appendValue(qint64 value)
{
    // The longest 64-bit value takes 20 characters with its sign. to_chars writes no terminator,
    // so the length comes from the end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line_.append(digits, static_cast<size_t>(end - digits));
}

void JsonLineWriter::appendValue(bool value)
{
    line_ += value ? "true" : "false";
}

void JsonLineWriter::appendValue(const QString& value)
{
    appendQuoted(line_, value);
}

void JsonLineWriter::appendValue(const Date& value)
{
    if (!value) {
        line_ += "null";
        return;
    }
    const qint64 ms = value->toMSecsSinceEpoch();
    if (ms % 1000 == 0) {
        appendValue(ms / 1000);
        return;
    }
    QByteArray seconds = QByteArray::number(static_cast<double>(ms) / 1000.0, 'f', 3);
    // 1500 ms gives 1.500 and is trimmed to 1.5. Whole seconds have already returned, so a nonzero
    // digit stops the loop before the decimal point.
    while (seconds.endsWith('0')) {
        seconds.chop(1);
    }
    line_.append(seconds.constData(), static_cast<size_t>(seconds.size()));
}

void JsonLineWriter::appendValue(const BrandPtr& brand)
{
    if (brand) {
        appendRecord(*brand);
    } else {
        line_ += "null";
    }
}

void JsonLineWriter::endLine()
{
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
    line_.clear();
}

}  // namespace kivo::tools
