#include "search/KivoSearchResultRowPainter.h"

#include "util/Fonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// The row at the text scale 1.0, in points: the name's line 9 below the top
// and 26 high, 2 above the brand's line of 20, 7 below it; 40 at either side,
// the markers 60 wide and 16 from the name.
constexpr int kSide = 40;
constexpr int kMarksGap = 16;
constexpr int kMarksWidth = 60;
constexpr int kNameTop = 9;
constexpr int kNameHeight = 26;
constexpr int kLineGap = 2;
constexpr int kBrandHeight = 20;
constexpr int kBottom = 7;

const QColor kNameColour(0x1c, 0x1c, 0x1e);
const QColor kBrandColour(0x4a, 0x4a, 0x4f);
const QColor kMarksColour(0x7a, 0x1f, 0x2b);

// Texts are laid out left to right whatever their letters, as the list's
// labels always were.
constexpr int kTextFlags = Qt::TextForceLeftToRight;

int scaled(int points, qreal scale)
{
    return int(std::lround(points * scale));
}

// A line's box: its scaled size, and never less than its font needs. The
// accents above capitals ("É", "Ö") reach above the font's ascent, so a
// vertically centred line needs that much more room above and below.
int lineHeight(int points, qreal scale, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal above = -metrics.tightBoundingRect(QStringLiteral("\u00c9\u00d6\u00c5")).top() - metrics.ascent();
    const int needed = int(std::ceil(metrics.height() + 2 * std::max<qreal>(0, above)));
    return std::max(scaled(points, scale), needed);
}

}  // namespace

KivoSearchResultRowPainter::KivoSearchResultRowPainter()
{
    setTextScale(1.0);
}

void KivoSearchResultRowPainter::setTextScale(qreal scale)
{
    scale_ = scale > 0 ? scale : 1.0;
    nameFont_ = Fonts::helveticaNeue(21 * scale_);
    brandFont_ = Fonts::helveticaNeueLight(15 * scale_);
    marksFont_ = Fonts::avenirHeavy(17 * scale_);
    nameTop_ = scaled(kNameTop, scale_);
    nameHeight_ = lineHeight(kNameHeight, scale_, nameFont_);
    brandTop_ = nameTop_ + nameHeight_ + scaled(kLineGap, scale_);
    brandHeight_ = lineHeight(kBrandHeight, scale_, brandFont_);
    rowHeight_ = brandTop_ + brandHeight_ + scaled(kBottom, scale_);
    marksWidth_ = std::max(kMarksWidth, QFontMetrics(marksFont_).horizontalAdvance(QStringLiteral("LD")));
}

QList<KivoSearchResultRowPainter::Text> KivoSearchResultRowPainter::texts(const Row& row, int width) const
{
    const int textWidth = std::max(0, width - 2 * kSide - kMarksGap - marksWidth_);
    QList<Text> shown;
    const auto add = [&shown](const QString& text, const QFont& font, const QColor& colour, const QRect& box,
                              Qt::Alignment alignment) {
        if (!text.isEmpty()) {
            shown.append(Text{text, font, colour, box, alignment});
        }
    };
    add(row.name, nameFont_, kNameColour, QRect(kSide, nameTop_, textWidth, nameHeight_),
        Qt::AlignLeft | Qt::AlignVCenter);
    add(row.brand, brandFont_, kBrandColour, QRect(kSide, brandTop_, textWidth, brandHeight_),
        Qt::AlignLeft | Qt::AlignVCenter);
    add(row.marks, marksFont_, kMarksColour, QRect(width - kSide - marksWidth_, 0, marksWidth_, rowHeight_),
        Qt::AlignRight | Qt::AlignVCenter);
    return shown;
}

void KivoSearchResultRowPainter::paint(QPainter& painter, const Row& row, int width) const
{
    for (const Text& text : texts(row, width)) {
        painter.setFont(text.font);
        painter.setPen(text.colour);
        // Cut to its box, as a label is cut to its edges.
        painter.drawText(text.box, int(text.alignment) | kTextFlags, text.text);
    }
}

QString KivoSearchResultRowPainter::spokenName(const Row& row)
{
    QStringList parts;
    for (const QString& text : {row.name, row.brand, row.marks}) {
        const QString simple = text.simplified();
        if (!simple.isEmpty()) {
            parts.append(simple);
        }
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace kivo
