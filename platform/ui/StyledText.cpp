/*
 * Collects runs of text with their fonts and colours and writes them out as one HTML paragraph
 * with a styled span for each run. The setters return the object so calls can be chained. toHtml()
 * and applyTo() share htmlAt() and differ only in the scale they pass: 1.0, or the label's own.
 */
#include "platform/ui/StyledText.h"

#include "platform/ui/TextScale.h"

#include <QLabel>

namespace kivo {

namespace {

QString fontStyle(const QFont& unscaled, qreal scale)
{
    const QFont font = TextScale::scaledFont(unscaled, scale);
    QString style = QStringLiteral("font-family:'%1';").arg(font.family().toHtmlEscaped());
    // A QFont sized in pixels reports a point size of -1, so the unit that was set is the one
    // written.
    if (font.pointSizeF() > 0) {
        style += QStringLiteral("font-size:%1pt;").arg(font.pointSizeF());
    } else if (font.pixelSize() > 0) {
        style += QStringLiteral("font-size:%1px;").arg(font.pixelSize());
    }
    style += QStringLiteral("font-weight:%1;").arg(static_cast<int>(font.weight()));
    if (font.italic()) {
        style += QStringLiteral("font-style:italic;");
    }
    // Only absolute spacing is a length that fits px; percentage spacing is left out.
    if (font.letterSpacing() != 0 && font.letterSpacingType() == QFont::AbsoluteSpacing) {
        style += QStringLiteral("letter-spacing:%1px;").arg(font.letterSpacing());
    }
    return style;
}

QString escapedLines(const QString& text)
{
    // Escaping comes first, or the inserted breaks would be escaped too: "a<b", newline, "c"
    // becomes "a&lt;b<br/>c".
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return escaped;
}

}  // namespace

StyledText& StyledText::append(const QString& text, const QFont& font, const QColor& colour)
{
    runs_.append({text, font, colour});
    return *this;
}

StyledText& StyledText::setLineSpacing(qreal points)
{
    lineSpacing_ = points;
    return *this;
}

StyledText& StyledText::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    return *this;
}

bool StyledText::isEmpty() const
{
    for (const Run& run : runs_) {
        if (!run.text.isEmpty()) {
            return false;
        }
    }
    return true;
}

QString StyledText::plainText() const
{
    QString text;
    for (const Run& run : runs_) {
        text += run.text;
    }
    return text;
}

QString StyledText::toHtml() const
{
    return htmlAt(1.0);
}

QString StyledText::htmlAt(qreal scale) const
{
    QString align = QStringLiteral("left");
    if (alignment_ & Qt::AlignHCenter) {
        align = QStringLiteral("center");
    } else if (alignment_ & Qt::AlignRight) {
        align = QStringLiteral("right");
    }
    QString html = QStringLiteral("<p style=\"margin:0;text-align:%1;").arg(align);
    // The spacing grows with the text: 4 at scale 1.5 is written as 6px.
    if (lineSpacing_ > 0) {
        // Qt's rich text takes the extra leading between lines in pixels.
        html += QStringLiteral("line-height:%1px;-qt-line-height-type:line-distance;").arg(lineSpacing_ * scale);
    }
    html += QStringLiteral("\">");
    for (const Run& run : runs_) {
        QString style = fontStyle(run.font, scale);
        // Without a valid colour the span names none and takes the colour of its surroundings.
        if (run.colour.isValid()) {
            style += QStringLiteral("color:%1;").arg(run.colour.name(QColor::HexRgb));
        }
        // Both values go into one arg() call, so a "%2" inside the style is not mistaken for the
        // text's placeholder.
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escapedLines(run.text));
    }
    html += QStringLiteral("</p>");
    return html;
}

void StyledText::applyTo(QLabel* label) const
{
    label->setTextFormat(Qt::RichText);
    label->setText(htmlAt(TextScale::scaleOf(label)));
}

}  // namespace kivo
