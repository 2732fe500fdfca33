#include "presentation/FragrancePrintPage.h"

#include "platform/ui/Image.h"
#include "util/Fonts.h"

#include <QPainter>
#include <QTextLayout>

#include <QFontMetricsF>

#include <algorithm>
#include <limits>
#include <utility>

namespace kivo {

namespace {

// Points on the sheet.
constexpr qreal kMargin = 48;
constexpr qreal kHeadTop = 40;
constexpr qreal kHeadHeight = 40;
constexpr qreal kPictureWidth = 210;
constexpr qreal kPictureHeight = 300;
constexpr qreal kColumnGap = 24;
constexpr qreal kFootHeight = 36;

// Ink for paper: near-black text, quiet grey, and a darker gold than the
// screen's that still reads on white.
const QColor kInk(0x1c, 0x1a, 0x18);
const QColor kQuiet(0x5a, 0x55, 0x50);
const QColor kGold(0x9a, 0x74, 0x32);

QFont spaced(QFont font, qreal spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont plain(QFont font)
{
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Lays `text` out in lines of `width`, `lineSpacing` apart, as far as they
// fit in `maxHeight`; returns the height they take and whether text was left.
std::pair<qreal, bool> layOut(QTextLayout& layout, qreal width, qreal lineSpacing, qreal maxHeight)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        if (y + line.height() > maxHeight) {
            // A line that does not fit is laid out but never drawn.
            cut = true;
            break;
        }
        y += line.height() + lineSpacing;
    }
    layout.endLayout();
    return {y > 0 ? y - lineSpacing : 0, cut};
}

qreal wrappedHeight(const QString& text, const QFont& font, qreal width, qreal lineSpacing = 0)
{
    if (text.isEmpty()) {
        return 0;
    }
    QTextLayout layout(text, font);
    return layOut(layout, width, lineSpacing, std::numeric_limits<qreal>::max()).first;
}

// Draws `text` wrapped into `width` from `top`, no more than `maxHeight`
// high (the last line that fits ends in an ellipsis when text is left);
// returns the height it took.
qreal drawWrapped(QPainter& painter, const QString& text, const QFont& font, const QColor& colour, qreal left,
                  qreal top, qreal width, qreal lineSpacing = 0,
                  qreal maxHeight = std::numeric_limits<qreal>::max())
{
    if (text.isEmpty()) {
        return 0;
    }
    QTextLayout layout(text, font);
    const auto [height, cut] = layOut(layout, width, lineSpacing, maxHeight);
    painter.setPen(colour);
    painter.setFont(font);
    int shown = 0;
    while (shown < layout.lineCount() && layout.lineAt(shown).y() + layout.lineAt(shown).height() <= maxHeight) {
        ++shown;
    }
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (cut && i == shown - 1) {
            QString rest = text.mid(line.textStart());
            rest.replace(u'\n', u' ');
            painter.drawText(QPointF(left, top + line.y() + line.ascent()),
                             QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
        } else {
            line.draw(&painter, QPointF(left, top));
        }
    }
    return height;
}

// The shop's branding at the head of the sheet: its picture when the
// configuration names one the bundle has, else its name in capitals.
void drawHead(QPainter& painter, const FragrancePrintContent& content, qreal scale)
{
    const qreal width = FragrancePrintPage::kWidthPt - 2 * kMargin;
    const QSize natural = content.brandImage.isEmpty() ? QSize() : Image::naturalSize(content.brandImage);
    if (!natural.isEmpty()) {
        const QSizeF shown = QSizeF(natural).scaled(QSizeF(width * 0.5, kHeadHeight), Qt::KeepAspectRatio);
        // Drawn at the sheet's own resolution, not scaled up from the screen's.
        const QSize pixels(qRound(shown.width() * scale), qRound(shown.height() * scale));
        painter.drawPixmap(QRectF(QPointF(kMargin, kHeadTop), shown), Image::rendered(content.brandImage, pixels),
                           QRectF(QPointF(), QSizeF(pixels)));
    } else if (!content.retailer.isEmpty()) {
        painter.setFont(spaced(Fonts::avenirHeavy(15), 3));
        painter.setPen(kInk);
        painter.drawText(QRectF(kMargin, kHeadTop, width, kHeadHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         content.retailer.toUpper());
    }
    painter.setPen(QPen(kGold, 0.75));
    const qreal rule = kHeadTop + kHeadHeight + 14;
    painter.drawLine(QPointF(kMargin, rule), QPointF(FragrancePrintPage::kWidthPt - kMargin, rule));
}

void drawFoot(QPainter& painter, const FragrancePrintContent& content)
{
    if (content.retailer.isEmpty()) {
        return;
    }
    const qreal top = FragrancePrintPage::kHeightPt - kMargin - kFootHeight;
    painter.setPen(QPen(kGold, 0.5));
    painter.drawLine(QPointF(kMargin, top), QPointF(FragrancePrintPage::kWidthPt - kMargin, top));
    painter.setFont(spaced(Fonts::avenirMedium(9), 2));
    painter.setPen(kQuiet);
    painter.drawText(QRectF(kMargin, top, FragrancePrintPage::kWidthPt - 2 * kMargin, kFootHeight), Qt::AlignCenter,
                     content.retailer.toUpper());
}

// The fragrance's picture, kept whole inside its box; returns its height.
qreal drawPicture(QPainter& painter, const QImage& picture, qreal top)
{
    if (picture.isNull()) {
        return 0;
    }
    const QSizeF shown = QSizeF(picture.size()).scaled(QSizeF(kPictureWidth, kPictureHeight), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(kMargin + (kPictureWidth - shown.width()) / 2, top), shown), picture);
    return shown.height();
}

// The gender icon in the page's gold; returns its height.
qreal drawGender(QPainter& painter, const QString& name, qreal left, qreal top, qreal scale)
{
    constexpr qreal side = 18;
    const QPixmap icon = name.isEmpty() ? QPixmap() : Image::rendered(name, QSize(1, 1) * qRound(side * scale));
    if (icon.isNull()) {
        return 0;
    }
    QPixmap tinted = icon;
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), kGold);
    }
    painter.drawPixmap(QRectF(left, top, side, side), tinted, QRectF(tinted.rect()));
    return side;
}

// The words column beside the picture: gender, markers, story and notes,
// above `bottom`; returns its height. The notes keep their room: a story too
// long for what is left is cut short.
qreal drawWords(QPainter& painter, const FragrancePrintContent& content, qreal left, qreal top, qreal width,
                qreal bottom, qreal scale)
{
    const QFont body = plain(Fonts::helveticaNeue(11));
    const QFont heading = spaced(Fonts::avenirHeavy(9), 1);
    qreal y = top;
    const qreal gender = drawGender(painter, content.genderImage, left, y, scale);
    if (!content.markers.isEmpty()) {
        painter.setFont(spaced(Fonts::avenirHeavy(10), 1));
        painter.setPen(kGold);
        painter.drawText(QRectF(left + (gender > 0 ? 28 : 0), y, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         content.markers);
    }
    if (gender > 0 || !content.markers.isEmpty()) {
        y += 18 + 14;
    }
    QList<FragrancePrintContent::NoteGroup> groups;
    qreal notesHeight = 0;
    for (const FragrancePrintContent::NoteGroup& group : content.notes) {
        if (!group.names.isEmpty()) {
            groups << group;
            notesHeight += wrappedHeight(group.title.toUpper(), heading, width) + 4 +
                           wrappedHeight(group.names.join(QStringLiteral(", ")), body, width, 2) + 12;
        }
    }
    const qreal storyRoom = std::max<qreal>(0, bottom - y - notesHeight - 18);
    const qreal story = drawWrapped(painter, content.story, body, kInk, left, y, width, 4, storyRoom);
    if (story > 0) {
        y += story + 18;
    }
    for (const FragrancePrintContent::NoteGroup& group : std::as_const(groups)) {
        y += drawWrapped(painter, group.title.toUpper(), heading, kGold, left, y, width, 0, bottom - y);
        y += 4;
        y += drawWrapped(painter, group.names.join(QStringLiteral(", ")), body, kInk, left, y, width, 2,
                         std::max<qreal>(0, bottom - y));
        y += 12;
    }
    return y - top;
}

// Up to four suggestions side by side under their caption.
void drawSuggestions(QPainter& painter, const FragrancePrintContent& content, qreal top)
{
    const qreal width = FragrancePrintPage::kWidthPt - 2 * kMargin;
    const qreal bottom = FragrancePrintPage::kHeightPt - kMargin - kFootHeight - 8;
    const auto shown = std::min<qsizetype>(content.suggestions.size(), 4);
    if (shown == 0 || top + 60 > bottom) {
        return;
    }
    qreal y = top;
    y += drawWrapped(painter, content.suggestionsTitle.toUpper(), spaced(Fonts::avenirHeavy(10), 1.5), kGold,
                     kMargin, y, width);
    y += 10;
    const qreal cell = width / 4;
    for (qsizetype i = 0; i < shown; ++i) {
        const FragrancePrintContent::Suggestion& suggestion = content.suggestions.at(i);
        const qreal left = kMargin + static_cast<qreal>(i) * cell;
        painter.setPen(QPen(kGold, 0.5));
        painter.drawLine(QPointF(left, y), QPointF(left + cell - 12, y));
        const qreal name = drawWrapped(painter, suggestion.name, plain(Fonts::avenirHeavy(10)), kInk, left, y + 6,
                                       cell - 12);
        drawWrapped(painter, suggestion.brand, plain(Fonts::helveticaNeue(9)), kQuiet, left, y + 8 + name, cell - 12);
    }
}

}  // namespace

QImage FragrancePrintPage::render(const FragrancePrintContent& content, int pixelsPerInch)
{
    const qreal scale = pixelsPerInch / 72.0;
    QImage page(qRound(kWidthPt * scale), qRound(kHeightPt * scale), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(pixelsPerInch / 0.0254);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    page.fill(Qt::white);

    QPainter painter(&page);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Everything below is laid out in points; fonts are sized in pixels, which
    // the scale makes points as well.
    painter.scale(scale, scale);
    const qreal width = kWidthPt - 2 * kMargin;

    drawHead(painter, content, scale);
    qreal y = kHeadTop + kHeadHeight + 36;
    y += drawWrapped(painter, content.name, plain(Fonts::avenirBlack(26)), kInk, kMargin, y, width);
    y += 6;
    y += drawWrapped(painter, content.information, plain(Fonts::helveticaNeue(12)), kQuiet, kMargin, y, width);
    y += 24;

    const bool picture = !content.bottle.isNull();
    const qreal wordsLeft = picture ? kMargin + kPictureWidth + kColumnGap : kMargin;
    const qreal pictureHeight = drawPicture(painter, content.bottle, y);
    const qreal wordsHeight = drawWords(painter, content, wordsLeft, y, kWidthPt - kMargin - wordsLeft,
                                        kHeightPt - kMargin - kFootHeight - 12, scale);
    y += std::max(pictureHeight, wordsHeight) + 28;

    drawSuggestions(painter, content, y);
    drawFoot(painter, content);
    painter.end();
    return page;
}

}  // namespace kivo
