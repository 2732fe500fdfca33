/*
 * Builds the hand-made labels and adjusts them: the builders fix the font and text format,
 * setSpacedText() turns a label to rich text, and inkFittingHeight() measures one. The last two
 * read the label's font, so set the font before calling them.
 */
#include "screenbase/Labels.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "platform/ui/Palette.h"

#include <QFontMetrics>

namespace kivo {

QLabel* makeCaption(QWidget* parent, const QString& name, const QFont& font, const QString& styleSheet)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    // Captions show catalogue names: text as written, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(styleSheet);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* makePaletteLabel(QWidget* parent, const QString& name, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setPaletteColor(label, QPalette::WindowText, colour);
    return label;
}

QString setSpacedText(QLabel* label, const QString& text, int extraSpacing)
{
    const int lineHeight = QFontMetrics(label->font()).lineSpacing() + extraSpacing;
    // The escaped text goes in last, so a "%1" inside it is not taken for the line-height marker.
    const QString spaced = QStringLiteral("<div align=\"center\" style=\"line-height: %1px\">%2</div>")
                               .arg(lineHeight)
                               .arg(text.toHtmlEscaped());
    label->setTextFormat(Qt::RichText);
    label->setText(spaced);
    label->setProperty("plainText", text);
    return spaced;
}

int inkFittingHeight(const QLabel* label, int minimum)
{
    const QFontMetricsF metrics(label->font());
    // The rectangle's top is negative above the baseline. With ascent 30, top -34 and height 40,
    // `above` is 4 and the result 40 + 8 + 2 = 50, unless `minimum` is larger.
    const qreal above = std::max<qreal>(0, -metrics.tightBoundingRect(label->text()).top() - metrics.ascent());
    return std::max(minimum, static_cast<int>(std::ceil(metrics.height() + 2 * above)) + 2);
}

}  // namespace kivo
