/*
 * Walks the visible descendants of a canvas and measures their text with font metrics, without
 * painting, to list those that do not fit. clippedTexts picks one check by the widget's kind;
 * labels, buttons and self-drawn texts each work out their box, and their unwrapped plain text
 * ends in checkLines. A check answers a sentence built by describe, or an empty string when the
 * text fits, and that emptiness is the only signal handed up.
 */
#include "driver/ClippedText.h"

#include "platform/ui/PaintedTexts.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace kivo {

namespace {

// Half a point of slack for rounding between measuring and drawing.
constexpr qreal kSlack = 0.5;

QString describe(const QWidget* view, const QString& text, const QString& need)
{
    // A view without a name is named by its nearest named parent.
    QString name = view->objectName();
    // The class name is the view's own, not the parent's: an unnamed QLabel inside "cart" reads
    // "cart > QLabel". With no named ancestor the name stays empty.
    for (const QWidget* up = view->parentWidget(); name.isEmpty() && up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            name = up->objectName() + QStringLiteral(" > ") + QString::fromLatin1(view->metaObject()->className());
        }
    }
    // The three-argument arg() replaces in one pass, so a "%1" inside the text itself is left as
    // it is.
    return QStringLiteral("%1 \"%2\": %3").arg(name, text, need);
}

// One-line text (or lines broken by hand) drawn in `font` in `box` with
// `alignment`: wider than the box, or ink above or below `edges` (the view's
// own, or the box where the drawing cuts the text off).
QString checkLines(const QWidget* view, const QFont& font, const QRectF& box, const QRectF& edges,
                   Qt::Alignment alignment, const QString& text)
{
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    // With the slack, a 100.4 wide line passes in a box of 100 and a 100.6 wide one is reported.
    if (width > box.width() + kSlack) {
        return describe(view, text, QStringLiteral("%1 wide in %2").arg(width, 0, 'f', 1).arg(box.width()));
    }
    // Text taller than the box starts above it when centred: three lines of 20 in a box of 50
    // begin at (50 - 60) / 2 = -5. Without a centre or bottom flag it starts at the box's top.
    const qreal height = metrics.height() * qreal(lines.size());
    qreal top = box.top();
    if (alignment & Qt::AlignVCenter) {
        top = box.top() + (box.height() - height) / 2;
    } else if (alignment & Qt::AlignBottom) {
        top = box.bottom() - height;
    }
    // The ink of each line against the view's edges, where painting stops.
    for (int i = 0; i < lines.size(); ++i) {
        // The rectangle is relative to the baseline, so its top is negative for ink above it: with
        // a baseline at 16, ink from -18 starts at -2, outside a view that begins at 0.
        const QRectF ink = metrics.tightBoundingRect(lines[i]);
        const qreal baseline = top + metrics.height() * i + metrics.ascent();
        const qreal inkTop = baseline + ink.top();
        const qreal inkBottom = baseline + ink.bottom();
        if (!lines[i].trimmed().isEmpty() &&
            (inkTop < edges.top() - kSlack || inkBottom > edges.bottom() + kSlack)) {
            // Both numbers count from the top edge, so a negative first one means ink above it.
            return describe(view, text,
                            QStringLiteral("ink from %1 to %2 in a view %3 high")
                                .arg(inkTop - edges.top(), 0, 'f', 1)
                                .arg(inkBottom - edges.top(), 0, 'f', 1)
                                .arg(edges.height()));
        }
    }
    return {};
}

QString checkLabel(const QLabel* label)
{
    QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull()) {
        return {};
    }
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QRectF box = label->contentsRect();
    // A negative indent counts as 0. A margin of 4 with an indent of 6 takes 10 off each side; the
    // height stays whole.
    const qreal margin = label->margin() + std::max(0, label->indent());
    box.adjust(margin, 0, -margin, 0);
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setHtml(text);
        // The document's default margin would otherwise be added to the measured size.
        document.setDocumentMargin(0);
        if (!label->wordWrap()) {
            const qreal width = document.idealWidth();
            return width > box.width() + kSlack
                       ? describe(label, document.toPlainText(),
                                  QStringLiteral("%1 wide in %2").arg(width, 0, 'f', 1).arg(box.width()))
                       : QString();
        }
        // The width must be set before size() is read, as the height depends on where the lines
        // wrap.
        document.setTextWidth(box.width());
        const qreal height = document.size().height();
        return height > box.height() + kSlack
                   ? describe(label, document.toPlainText(),
                              QStringLiteral("%1 high in %2").arg(height, 0, 'f', 1).arg(box.height()))
                   : QString();
    }
    if (label->wordWrap()) {
        const QFontMetricsF metrics(label->font());
        // Wrapping breaks only between words, so one long word can still exceed the box's width;
        // hence both dimensions are compared.
        const QRectF needed =
            metrics.boundingRect(box, int(label->alignment()) | Qt::TextWordWrap, text);
        if (needed.height() > box.height() + kSlack || needed.width() > box.width() + kSlack) {
            return describe(label, text,
                            QStringLiteral("%1 x %2 in %3 x %4")
                                .arg(needed.width(), 0, 'f', 1)
                                .arg(needed.height(), 0, 'f', 1)
                                .arg(box.width())
                                .arg(box.height()));
        }
        return {};
    }
    // The width is held to the inner box, but ink may run up to the label's full rectangle.
    return checkLines(label, label->font(), box, label->rect(), label->alignment(), text);
}

QString checkButton(const QAbstractButton* button)
{
    const QString text = button->text();
    if (text.isEmpty()) {
        return {};
    }
    // The text is drawn centred in the button, inside the style's frame.
    const int frame = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2;
    const QRectF box = QRectF(button->rect()).adjusted(frame, 0, -frame, 0);
    // An '&' marks the shortcut letter and takes no width: "&Save" is measured as "Save".
    return checkLines(button, button->font(), box, button->rect(), Qt::AlignVCenter,
                      QString(text).remove(QLatin1Char('&')));
}

QString checkPainted(const QWidget* view, const PaintedTexts& painted)
{
    for (const PaintedTexts::Text& text : painted.paintedTexts()) {
        // Cut off at its box, and at the view's edges where the box
        // reaches past them.
        const QRectF box(text.box);
        const QString problem =
            checkLines(view, text.font, box, box & QRectF(view->rect()), text.alignment, text.text);
        // The first misfit ends the search, so a widget gives at most one line.
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

}  // namespace

QStringList clippedTexts(QWidget* canvas)
{
    QStringList found;
    // The search is recursive, but the canvas itself is not among the results.
    for (QWidget* view : canvas->findChildren<QWidget*>()) {
        if (!view->isVisibleTo(canvas) || view->size().isEmpty()) {
            continue;
        }
        QString problem;
        // The first matching kind wins: a label that also is a PaintedTexts is measured only as a
        // label.
        if (const auto* label = qobject_cast<const QLabel*>(view)) {
            problem = checkLabel(label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(view)) {
            problem = checkButton(button);
        } else if (const auto* painted = dynamic_cast<const PaintedTexts*>(view)) {
            problem = checkPainted(view, *painted);
        }
        if (!problem.isEmpty()) {
            found << problem;
        }
    }
    return found;
}

}  // namespace kivo
