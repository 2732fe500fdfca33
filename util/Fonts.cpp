/*
 * Turns a PostScript font name and a size into a QFont, using a fixed table of known names.
 * fontWithName finds the table row and asks familyFor which family this machine can offer, then
 * applies the row's weight and slant. The families are chosen on the first lookup and kept for the
 * life of the process, so that lookup must come after the Qt GUI application object exists, and
 * fonts installed later go unnoticed.
 */
#include "util/Fonts.h"

#include <QFontDatabase>

#include <array>
#include <iterator>

namespace kivo {

namespace {

struct NamedFont {
    const char* postScriptName;
    const char* family;        // family to ask for when the named font is installed
    const char* substitute;    // free family that ships as a Debian package
    QFont::Weight weight;
    bool italic;
};

// Rows may be added freely: the cache in familyFor takes its size and order from this table.
constexpr NamedFont kNamedFonts[] = {
    {"Avenir-Medium", "Avenir", "Lato", QFont::Medium, false},
    {"Avenir-Black", "Avenir", "Lato", QFont::Black, false},
    {"Avenir-Heavy", "Avenir", "Lato", QFont::ExtraBold, false},
    {"HelveticaNeue", "Helvetica Neue", "Liberation Sans", QFont::Normal, false},
    {"HelveticaNeue-Italic", "Helvetica Neue", "Liberation Sans", QFont::Normal, true},
    {"HelveticaNeue-Light", "Helvetica Neue", "Liberation Sans", QFont::Light, false},
    {"TimesNewRomanPS-ItalicMT", "Times New Roman", "Liberation Serif", QFont::Normal, true},
};

// The family each named font maps to on this machine, decided once: asking
// the font database on every call costs a font-configuration lookup.
const QString& familyFor(const NamedFont& named)
{
    // Initialised once even if several threads arrive together, as C++ guarantees for local
    // statics.
    static const auto families = [] {
        // Several named fonts share a family: each family is asked about once.
        std::array<QString, std::size(kNamedFonts)> chosen;
        for (size_t i = 0; i < std::size(kNamedFonts); ++i) {
            const QString wanted = QString::fromLatin1(kNamedFonts[i].family);
            // The seven rows need three queries: row 0 asks for Avenir and rows 1 and 2 copy its
            // answer, row 3 asks for Helvetica Neue, row 6 for Times New Roman.
            for (size_t j = 0; j < i && chosen[i].isNull(); ++j) {
                if (qstrcmp(kNamedFonts[j].family, kNamedFonts[i].family) == 0 &&
                    qstrcmp(kNamedFonts[j].substitute, kNamedFonts[i].substitute) == 0) {
                    chosen[i] = chosen[j];
                }
            }
            if (chosen[i].isNull()) {
                chosen[i] = QFontDatabase::hasFamily(wanted) ? wanted : QString::fromLatin1(kNamedFonts[i].substitute);
            }
        }
        return chosen;
    }();
    // The offset in the table is the cache index, so `named` must refer to an element of
    // kNamedFonts, not to a copy.
    return families[static_cast<size_t>(&named - kNamedFonts)];
}

}  // namespace

QFont Fonts::fontWithName(const QString& postScriptName, qreal size)
{
    for (const auto& named : kNamedFonts) {
        if (postScriptName != QLatin1String(named.postScriptName)) {
            continue;
        }
        QFont font(familyFor(named));
        // Qt needs a pixel size above zero: 14.5 becomes 15, while 0.3 rounds to 0 and is raised
        // to 1.
        font.setPixelSize(qMax(1, qRound(size)));
        font.setWeight(named.weight);
        font.setItalic(named.italic);
        return font;
    }
    // A name outside the table is tried as a family name, with default weight and slant.
    QFont font(postScriptName);
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

// These names must match the table exactly, or the font loses its substitute.
QFont Fonts::avenirMedium(qreal size) { return fontWithName(QStringLiteral("Avenir-Medium"), size); }
QFont Fonts::avenirBlack(qreal size) { return fontWithName(QStringLiteral("Avenir-Black"), size); }
QFont Fonts::avenirHeavy(qreal size) { return fontWithName(QStringLiteral("Avenir-Heavy"), size); }
QFont Fonts::helveticaNeue(qreal size) { return fontWithName(QStringLiteral("HelveticaNeue"), size); }
QFont Fonts::helveticaNeueItalic(qreal size) { return fontWithName(QStringLiteral("HelveticaNeue-Italic"), size); }
QFont Fonts::helveticaNeueLight(qreal size) { return fontWithName(QStringLiteral("HelveticaNeue-Light"), size); }
QFont Fonts::timesNewRomanItalic(qreal size) { return fontWithName(QStringLiteral("TimesNewRomanPS-ItalicMT"), size); }

}  // namespace kivo
