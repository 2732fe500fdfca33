/*
 * Turns CSS-style hexadecimal text into colours and defines the family colours with it.
 * colorWithCSS() brings text of any length to eight digits, alpha first, and then reads it pair by
 * pair. The length steps build on one another, so their order matters.
 */
#include "palette/KivoColor.h"

namespace kivo {

namespace {

// Returns -1 for anything but an ASCII hexadecimal digit, so that a bad character can be told from
// a real 0.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// The value of the two hexadecimal digits at `at`; 0 when either is not one
// (no sign, prefix or blank is accepted, unlike the general number readers).
int hexPair(const QString& digits, qsizetype at)
{
    // Both positions must lie inside the text; the caller passes eight digits.
    const int high = hexDigit(digits.at(at));
    const int low = hexDigit(digits.at(at + 1));
    // "7f" gives 7 * 16 + 15 = 127, while "g8" gives 0, not 8.
    return high < 0 || low < 0 ? 0 : high * 16 + low;
}

QString doubled(const QString& digits)
{
    QString out;
    out.reserve(digits.size() * 2);
    for (const QChar c : digits) {
        out += c;
        out += c;
    }
    return out;
}

}  // namespace

QColor KivoColor::colorWithCSS(const QString& css)
{
    if (css.isEmpty()) {
        return QColor(0, 0, 0, 255);
    }
    QString digits = css.startsWith(QLatin1Char('#')) ? css.mid(1) : css;
    // "5" becomes "005" and ends as blue 85; a lone "#" becomes "000", opaque black.
    if (digits.size() <= 2) {
        digits = QString(3 - digits.size(), QLatin1Char('0')) + digits;
    }
    // Five digits become six and end up opaque; seven become eight, so "1234567" reads as
    // "01234567" with alpha 1.
    if (digits.size() == 5 || digits.size() == 7) {
        digits.prepend(QLatin1Char('0'));
    }
    if (digits.size() >= 9) {
        digits = digits.right(8);
    }
    // Must come before the doubling: "f80" becomes "ff80", then "ffff8800", which is red 255,
    // green 136, blue 0 at full alpha.
    if (digits.size() == 3) {
        digits = QStringLiteral("f") + digits;
    }
    if (digits.size() == 4) {
        digits = doubled(digits);
    }
    if (digits.size() == 6) {
        digits = QStringLiteral("ff") + digits;
    }
    // Eight digits now, alpha first.
    return QColor(hexPair(digits, 2), hexPair(digits, 4), hexPair(digits, 6), hexPair(digits, 0));
}

// Six digits give full alpha: "#514e86" is red 81, green 78, blue 134, alpha 255.
QColor KivoColor::aromatic() { return colorWithCSS(QStringLiteral("#514e86")); }
QColor KivoColor::citrus() { return colorWithCSS(QStringLiteral("#ffde00")); }
QColor KivoColor::dryWoods() { return colorWithCSS(QStringLiteral("#8a845c")); }
QColor KivoColor::floral() { return colorWithCSS(QStringLiteral("#ef4136")); }
QColor KivoColor::floralOriental() { return colorWithCSS(QStringLiteral("#ec008c")); }
QColor KivoColor::fruity() { return colorWithCSS(QStringLiteral("#f57b20")); }
QColor KivoColor::green() { return colorWithCSS(QStringLiteral("#72c167")); }
QColor KivoColor::mossyWoods() { return colorWithCSS(QStringLiteral("#33715a")); }
QColor KivoColor::oriental() { return colorWithCSS(QStringLiteral("#98012e")); }
QColor KivoColor::softFloral() { return colorWithCSS(QStringLiteral("#f172ac")); }
QColor KivoColor::softOriental() { return colorWithCSS(QStringLiteral("#c92d92")); }
QColor KivoColor::water() { return colorWithCSS(QStringLiteral("#009ac7")); }
QColor KivoColor::woods() { return colorWithCSS(QStringLiteral("#bb813b")); }
QColor KivoColor::woodyOriental() { return colorWithCSS(QStringLiteral("#ba5a15")); }

}  // namespace kivo
