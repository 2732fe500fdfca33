/*
 * Lays out, paints and taps a four-column grid of cells held as plain data. One row height, worked
 * out from the font metrics at the current text scale, serves the whole grid, and layoutFor()
 * keeps it with the text rectangles for one column width. Painting, hit testing and the keypad's
 * rectangles go through that layout, so they agree on where a cell lies. pressed_, current_ and
 * scaled_ work with cell indexes, while the keypad methods count parts, which leave out empty
 * cells; parts() links the two. New cells or a new scale must drop both the layout and the scaled
 * pictures.
 */
#include "presentation/SimilarFragrancesGrid.h"

#include "platform/ui/AccessibleNames.h"
#include "platform/ui/BandedPaint.h"
#include "platform/ui/Image.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "util/Fonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kivo {

namespace {

// A tile's insets and its text rows at scale 1.0: the brand's row, two rows
// of name, a gap, the marker row and the air below it.
constexpr int kMargin = 10;
constexpr int kIcon = 24;
// At scale 1.0 these five heights add up to 22 + 44 + 2 + 18 + 6 = 92, stacked upwards from the
// cell's foot.
constexpr int kBrandRow = 22;
constexpr int kNameRows = 44;
constexpr int kMarkerGap = 2;
constexpr int kMarkerRow = 18;
constexpr int kFoot = 6;
// The least bottle picture a tile keeps at any scale.
constexpr int kLeastPicture = 80;
// A picture button's captions: 32 inside the sides, the label's middle 40
// above the cell's, the title 32 above the label.
constexpr int kCaptionInset = 32;
constexpr int kLabelAboveMiddle = 40;
constexpr int kTitleAboveLabel = 32;

// The tiles' words are black on the page (the tile of the lists draws them
// in greys and gold); the page has always shown them so.
const QColor kTileText(Qt::black);
const QColor kCaptionColour(Qt::white);

int scaled(int points, qreal scale)
{
    // Rounds to the nearest whole unit, halves upwards: 22 at scale 1.25 is 27.5 and becomes 28.
    return static_cast<int>(std::lround(points * scale));
}

// The height a row of `lines` lines of `font` needs, never below the
// designed height at this scale.
int rowFor(const QFont& font, int lines, int designed, qreal scale)
{
    // Two lines with a spacing of 30 need 60 and win over a designed 44; with a spacing of 17 they
    // need 34 and the 44 stays.
    return std::max(scaled(designed, scale), lines * QFontMetrics(font).lineSpacing());
}

// The height of `text` wrapped to `width`, as a label works it out for its
// layout (from the top, without centring, which would round it up).
int wrappedHeight(const QFont& font, const QString& text, int width)
{
    const QFontMetrics metrics(font);
    if (text.isEmpty()) {
        // An empty label still asks for one line.
        return metrics.lineSpacing();
    }
    // The height of 100000 is only there so that the width alone decides the wrapping.
    return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
}

// A caption's height: its lines, with room for accents above capitals on
// both sides, so the line's ink stays in the middle.
int captionHeight(const QFont& font, const QString& text, int width)
{
    const QFontMetricsF metrics(font);
    // How far the ink rises above the font's ascent. The tight box has a negative top above the
    // baseline, so a top of -16 with an ascent of 14 leaves 2.
    const qreal above = std::max<qreal>(0, -metrics.tightBoundingRect(text).top() - metrics.ascent());
    const int wrapped = wrappedHeight(font, text, width);
    // The lines beyond the first: a wrapped height of 54 with a line height and spacing of 18
    // gives 2. A single line of 18 with 2 of extra ink then comes to 18 + 0 + 4 + 2 = 24.
    const int more = std::max(0, static_cast<int>(std::lround((wrapped - metrics.height()) / metrics.lineSpacing())));
    return std::max(wrapped,
                    static_cast<int>(std::ceil(metrics.height() + more * metrics.lineSpacing() + 2 * above)) + 2);
}

// A rectangle placed on fractional edges, rounded edge by edge as the layout
// rules round a view's frame.
QRect roundedRect(qreal left, qreal top, qreal width, qreal height)
{
    const int l = static_cast<int>(std::lround(left));
    const int t = static_cast<int>(std::lround(top));
    // The size is the distance between the rounded edges, not the rounded size: a top of 10.4 and
    // a height of 5.3 give edges 10 and 16, so 6 rather than 5. Neighbours that share an edge
    // therefore neither overlap nor leave a gap.
    return {l, t, std::max(0, static_cast<int>(std::lround(left + width)) - l),
            std::max(0, static_cast<int>(std::lround(top + height)) - t)};
}

void drawText(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour, const QString& text,
              int flags)
{
    if (text.isEmpty() || rect.isEmpty()) {
        return;
    }
    painter.setFont(font);
    painter.setPen(colour);
    // The text's own letters decide its direction, whatever the layout direction of the widget.
    const int direction = text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    // Drawn from the rectangle's own corner, as a label draws its text.
    painter.save();
    painter.translate(rect.topLeft());
    // fittedText() gets the same size and flags as the drawing call, so the text is shortened for
    // the very place it is drawn in.
    painter.drawText(QRect(QPoint(0, 0), rect.size()), flags | direction,
                     SimilarFragrancesGrid::fittedText(text, font, rect.size(), flags));
    painter.restore();
}

}  // namespace

SimilarFragrancesGrid::SimilarFragrancesGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("similarGrid"));
    // Qt's keyboard focus stays off the grid; the keypad's position is held in current_ instead.
    setFocusPolicy(Qt::NoFocus);
}

SimilarFragrancesGrid::~SimilarFragrancesGrid() = default;

// The layout and the paint methods both take their fonts from these four functions. A font built
// elsewhere for painting would no longer match the measured rows.
QFont SimilarFragrancesGrid::brandFont(qreal scale)
{
    return Fonts::avenirHeavy(13 * scale);
}

QFont SimilarFragrancesGrid::nameFont(qreal scale)
{
    return Fonts::helveticaNeue(14 * scale);
}

QFont SimilarFragrancesGrid::markerFont(qreal scale)
{
    return Fonts::avenirMedium(11 * scale);
}

QFont SimilarFragrancesGrid::captionFont(qreal scale)
{
    return Fonts::avenirMedium(15 * scale);
}

void SimilarFragrancesGrid::setCells(QList<Cell> cells)
{
    // The list is stored first because parts() and forgetScaledPictures() read it below.
    cells_ = std::move(cells);
    // An index from the old list could name a different cell now, so a press begun before the
    // change ends without a tap.
    pressed_ = -1;
    const QList<int> reachable = parts();
    // The keypad starts again on the first cell that is not empty, or on none when there is no
    // such cell.
    current_ = reachable.isEmpty() ? -1 : reachable.first();
    forgetLayout();
    forgetScaledPictures();
    updateGeometry();
    update();
    // A screen reader sees the new cells as the grid's children.
    AccessibleNames::refresh(this);
}

// With duplicate identifiers the first cell wins.
int SimilarFragrancesGrid::indexOf(const QString& identifier) const
{
    for (int i = 0; i < cells_.size(); ++i) {
        if (cells_[i].identifier == identifier) {
            return i;
        }
    }
    return -1;
}

void SimilarFragrancesGrid::setTextScale(qreal scale)
{
    // A scale of zero or less is ignored, and an unchanged one costs no new layout.
    if (scale <= 0 || qFuzzyCompare(scale, textScale_)) {
        return;
    }
    textScale_ = scale;
    forgetLayout();
    forgetScaledPictures();
    updateGeometry();
    update();
}

int SimilarFragrancesGrid::columnWidth() const
{
    // Whole division can leave up to three units at the right edge outside any cell: a width of
    // 1023 gives columns of 255 and 3 left over.
    return width() / kColumns;
}

int SimilarFragrancesGrid::rowHeight() const
{
    return layoutFor(columnWidth()).rowHeight;
}

// Holds one width at a time: a call for another width, as heightForWidth() may make, overwrites
// the entry. The returned reference points at that entry, so its contents last only until the next
// such call or forgetLayout().
const SimilarFragrancesGrid::Layout& SimilarFragrancesGrid::layoutFor(int column) const
{
    if (layout_.column != column) {
        layout_.column = column;
        // The row height comes before the text rectangles, which are placed from the row's foot or
        // middle.
        layout_.rowHeight = rowHeightFor(column);
        layout_.texts.clear();
        for (int i = 0; i < cells_.size(); ++i) {
            layout_.texts.append(workOutTextRects(i, column, layout_.rowHeight));
        }
    }
    return layout_;
}

void SimilarFragrancesGrid::forgetLayout()
{
    // A fresh Layout has column -1, which no real column width equals, so the next layoutFor()
    // works everything out again.
    layout_ = Layout();
}

int SimilarFragrancesGrid::rowHeightFor(int column) const
{
    const qreal s = textScale_;
    // A tile's texts and its least picture, or a picture button's title and
    // label above the middle, whichever needs more.
    const int tileText = rowFor(brandFont(s), 1, kBrandRow, s) + rowFor(nameFont(s), 2, kNameRows, s) +
                         scaled(kMarkerGap, s) + rowFor(markerFont(s), 1, kMarkerRow, s) + scaled(kFoot, s);
    // The margins and the least picture do not grow with the scale. The designed rows give 92 + 20
    // + 80 = 192 at scale 1.0, below kRowHeight, but 276 + 20 + 80 = 376 at scale 3.0, which makes
    // the rows taller.
    int needed = tileText + 2 * kMargin + kLeastPicture;
    const int captionWidth = std::max(1, column - 2 * kCaptionInset);
    for (const Cell& cell : cells_) {
        if (cell.kind == Cell::Kind::Picture) {
            const QFont font = captionFont(s);
            // Measured in capitals because it is drawn in capitals, which are wider and may wrap
            // sooner. A label of 24 and a title of 20 at scale 1.0 reach 40 + 12 + 32 + 20 + 10 =
            // 114 above the middle, so the row needs 228.
            const int label = captionHeight(font, cell.label.toUpper(), captionWidth);
            const int title = cell.title.isEmpty() ? 0 : wrappedHeight(font, cell.title, captionWidth);
            // Twice the captions' reach above the middle, for the middle.
            needed = std::max(needed, 2 * (scaled(kLabelAboveMiddle, s) + label / 2 + scaled(kTitleAboveLabel, s) +
                                           title + kMargin));
        }
    }
    return std::max(kRowHeight, needed);
}

int SimilarFragrancesGrid::contentHeight() const
{
    return heightForWidth(width());
}

int SimilarFragrancesGrid::heightForWidth(int width) const
{
    // Rounds up so that a part-filled last row counts: 5 cells give (5 + 3) / 4 = 2 rows, and no
    // cells give 0.
    const int rows = static_cast<int>((cells_.size() + kColumns - 1) / kColumns);
    return rows * layoutFor(width / kColumns).rowHeight;
}

bool SimilarFragrancesGrid::hasHeightForWidth() const
{
    return true;
}

QSize SimilarFragrancesGrid::sizeHint() const
{
    // Before the widget has a width, the hint assumes columns of 256, because the height cannot be
    // worked out without one.
    const int w = width() > 0 ? width() : kColumns * 256;
    return {w, heightForWidth(w)};
}

// Cells run in reading order, so index 6 is column 2 of row 1. An index outside the list gives an
// empty rectangle, which keypadPartRect() relies on when it passes -1.
QRect SimilarFragrancesGrid::cellRect(int index) const
{
    if (index < 0 || index >= cells_.size()) {
        return {};
    }
    const int column = index % kColumns;
    const int row = index / kColumns;
    const int w = columnWidth();
    const int h = rowHeight();
    return {column * w, row * h, w, h};
}

int SimilarFragrancesGrid::cellAt(QPoint point) const
{
    const int w = columnWidth();
    const int h = rowHeight();
    // Negative coordinates must be turned away before the divisions, which round towards zero and
    // would put a point just above the grid into row 0.
    if (w <= 0 || h <= 0 || point.x() < 0 || point.y() < 0 || point.x() >= kColumns * w) {
        return -1;
    }
    // The inverse of cellRect(): with cells of 256 by 350 the point (600, 400) gives 1 * 4 + 2 =
    // 6. An empty cell still yields its index here.
    const int index = (point.y() / h) * kColumns + point.x() / w;
    return index < cells_.size() ? index : -1;
}

SimilarFragrancesGrid::TextRects SimilarFragrancesGrid::textRects(int index) const
{
    const Layout& layout = layoutFor(columnWidth());
    return index >= 0 && index < layout.texts.size() ? layout.texts[index] : TextRects();
}

// The index must be valid; it is not checked here, and layoutFor() passes only indexes from the
// list. An empty cell gets empty rectangles.
SimilarFragrancesGrid::TextRects SimilarFragrancesGrid::workOutTextRects(int index, int w, int h) const
{
    TextRects rects;
    const Cell& cell = cells_[index];
    const qreal s = textScale_;
    if (cell.kind == Cell::Kind::Fragrance) {
        const int brand = rowFor(brandFont(s), 1, kBrandRow, s);
        const int name = rowFor(nameFont(s), 2, kNameRows, s);
        const int gap = scaled(kMarkerGap, s);
        const int marker = rowFor(markerFont(s), 1, kMarkerRow, s);
        // The rows are stacked from the foot, so extra row height goes to the picture. With a row
        // of 350 and 92 of text, the brand starts at 258, the name at 280 and the marker at 326.
        const int top = h - (brand + name + gap + marker + scaled(kFoot, s));
        rects.brand = QRect(kMargin, top, w - 2 * kMargin, brand);
        rects.name = QRect(kMargin, top + brand, w - 2 * kMargin, name);
        rects.marker = QRect(kMargin, top + brand + name + gap, w - 2 * kMargin, marker);
    } else if (cell.kind == Cell::Kind::Picture) {
        const QFont font = captionFont(s);
        const int width = std::max(1, w - 2 * kCaptionInset);
        const qreal label = captionHeight(font, cell.label.toUpper(), width);
        // The label is centred 40 above the cell's middle, scaled: in a row of 350 a label of 24
        // starts at 175 - 40 - 12 = 123. The title then ends at 123 - 32 = 91 and grows upwards,
        // so a longer title never pushes the label down.
        const qreal labelTop = h / 2.0 - scaled(kLabelAboveMiddle, s) - label / 2;
        rects.label = roundedRect(kCaptionInset, labelTop, width, label);
        const qreal title = wrappedHeight(font, cell.title, width);
        const qreal titleBottom = labelTop - scaled(kTitleAboveLabel, s);
        rects.title = roundedRect(kCaptionInset, titleBottom - title, width, title);
    }
    return rects;
}

QString SimilarFragrancesGrid::fittedText(const QString& text, const QFont& font, QSize size, int flags)
{
    const QFontMetrics metrics(font);
    if (!(flags & Qt::TextWordWrap)) {
        return metrics.horizontalAdvance(text) <= size.width() ? text
                                                               : metrics.elidedText(text, Qt::ElideRight, size.width());
    }
    // A height of 40 with a line spacing of 17 holds 2 lines. At least one line is allowed even in
    // a lower place, so the list of lines is not empty when its last one is replaced below.
    const int fits = std::max(1, size.height() / std::max(1, metrics.lineSpacing()));
    QTextLayout layout(text, font);
    QTextOption option;
    // A single word wider than the cell is broken inside the word instead of running over the
    // edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(size.width());
        // The line just created is one too many. It is not recorded, so its characters are missing
        // from the count below, and that is how leftover text is noticed.
        if (lines.size() == fits) {
            break;
        }
        lastStart = line.textStart();
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    const int used = static_cast<int>(std::accumulate(lines.begin(), lines.end(), qsizetype(0),
                                                      [](qsizetype n, const QString& l) { return n + l.size(); }));
    if (used >= text.size()) {
        return text;
    }
    // More lines than the place holds: the last one takes the rest, shortened.
    lines.last() = metrics.elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, size.width());
    // The spaces at the wrapping points would count towards a line's width and shift centred text
    // sideways.
    for (QString& line : lines) {
        line = line.trimmed();
    }
    // The separators make the painter break the lines where they were broken here.
    return lines.join(QChar::LineSeparator);
}

// The position in this list is the keypad's part number and the value is the cell's index: for a
// fragrance, an empty cell and a picture it holds 0 and 2, so part 1 is cell 2.
QList<int> SimilarFragrancesGrid::parts() const
{
    QList<int> reachable;
    for (int i = 0; i < cells_.size(); ++i) {
        if (cells_[i].kind != Cell::Kind::Empty) {
            reachable.append(i);
        }
    }
    return reachable;
}

void SimilarFragrancesGrid::forgetScaledPictures()
{
    // One null picture per cell. The list must stay as long as cells_, because the paint methods
    // index it by cell and fill in the null entries when they first draw them.
    scaled_ = QList<QPixmap>(cells_.size());
}

void SimilarFragrancesGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Row height and picture places depend on the width alone, so a change of height keeps the
    // pictures. The layout needs no reset here, since layoutFor() compares the column width
    // itself.
    if (event->oldSize().width() != event->size().width()) {
        forgetScaledPictures();
    }
}

void SimilarFragrancesGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (int i = 0; i < cells_.size(); ++i) {
        const QRect place = cellRect(i);
        if (!place.intersects(event->rect())) {
            continue;
        }
        painter.save();
        // From here the paint methods work in the cell's own coordinates, the same ones the text
        // rectangles use, and the clip keeps them off the neighbouring cells.
        painter.translate(place.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), place.size()));
        if (cells_[i].kind == Cell::Kind::Fragrance) {
            paintFragrance(painter, i, place.size());
        } else if (cells_[i].kind == Cell::Kind::Picture) {
            paintPicture(painter, i, place.size());
        }
        painter.restore();
    }
}

void SimilarFragrancesGrid::paintFragrance(QPainter& painter, int index, QSize size)
{
    const Cell& cell = cells_[index];
    const qreal s = textScale_;
    // The card in bands, so the raster engine starts no painting threads.
    BandedPaint::paint(painter, QRect(QPoint(0, 0), size),
                       [](QPainter& band, const QRect& rows) { band.fillRect(rows, Qt::white); });
    // A hairline frame: white of brightness 0.9 at opacity 0.8.
    painter.setPen(QPen(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.8f), 1));
    // Moved in by half a unit so that the pen, 1 wide and centred on its path, lies wholly inside
    // the cell and is not halved by the clip.
    painter.drawRect(QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5));

    const int icon = scaled(kIcon, s);
    const QString gender =
        KivoNewFragranceCollectionViewCell::genderImageName(cell.fragrance ? cell.fragrance->genderId : 0);
    const QPixmap genderIcon = Image::rendered(gender, QSize(icon, icon));
    if (!genderIcon.isNull()) {
        painter.drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                               genderIcon.size() / genderIcon.devicePixelRatio(),
                                               QRect(kMargin, kMargin, icon, icon)),
                           genderIcon);
    }

    const TextRects rects = textRects(index);
    // The picture takes what the texts leave, with a margin above and below: a brand row starting
    // at 258 leaves 258 - 20 = 238.
    const QRect frame(kMargin, kMargin, size.width() - 2 * kMargin, std::max(0, rects.brand.top() - 2 * kMargin));
    if (!cell.bottle.isNull() && !frame.isEmpty()) {
        // A reference into the cache, so the smooth scaling below is done once and later paints
        // reuse the result.
        QPixmap& bottle = scaled_[index];
        if (bottle.isNull()) {
            bottle = cell.bottle.scaled(frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                               bottle.size() / bottle.devicePixelRatio(), frame),
                           bottle);
    }

    drawText(painter, rects.brand, brandFont(s), kTileText, cell.brand ? cell.brand->brandName : QString(),
             Qt::AlignCenter);
    drawText(painter, rects.name, nameFont(s), kTileText, cell.fragrance ? cell.fragrance->name : QString(),
             Qt::AlignCenter | Qt::TextWordWrap);
    if (cell.fragrance) {
        drawText(painter, rects.marker, markerFont(s), kTileText,
                 KivoNewFragranceCollectionViewCell::markerText(cell.fragrance->newFragrance,
                                                                cell.fragrance->onlineOnly),
                 Qt::AlignCenter);
    }
}

void SimilarFragrancesGrid::paintPicture(QPainter& painter, int index, QSize size)
{
    const Cell& cell = cells_[index];
    QPixmap& picture = scaled_[index];
    if (picture.isNull()) {
        const QPixmap source = Image::rendered(cell.image);
        // When the picture cannot be had, the cache entry stays null: the captions are still drawn
        // and the next paint tries again.
        if (!source.isNull()) {
            // Filling the cell, as a picture label with scaled contents does.
            QImage fill = source.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // With a ratio of 1 the picture measures exactly the cell's size, so each band below
            // can use the same rectangle as its place and as its source.
            fill.setDevicePixelRatio(1);
            picture = QPixmap::fromImage(fill);
        }
    }
    if (!picture.isNull()) {
        BandedPaint::paint(painter, QRect(QPoint(0, 0), size), [&picture](QPainter& band, const QRect& rows) {
            band.drawPixmap(rows.topLeft(), picture, rows);
        });
    }
    const TextRects rects = textRects(index);
    const QFont font = captionFont(textScale_);
    drawText(painter, rects.title, font, kCaptionColour, cell.title, Qt::AlignCenter | Qt::TextWordWrap);
    drawText(painter, rects.label, font, kCaptionColour, cell.label.toUpper(), Qt::AlignCenter | Qt::TextWordWrap);
}

void SimilarFragrancesGrid::mousePressEvent(QMouseEvent* event)
{
    // Another button, or a point outside the cells, clears the press, so the release that follows
    // does nothing.
    pressed_ = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
    event->accept();
}

void SimilarFragrancesGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = pressed_;
    // Cleared before the tap is sent out, so whatever tapped() sets off finds no press pending.
    pressed_ = -1;
    // A tap is a press and a release on one cell; a drag that scrolled the
    // page ends far outside the grid.
    if (event->button() != Qt::LeftButton || pressed < 0 || cellAt(event->position().toPoint()) != pressed) {
        return;
    }
    // An empty cell is not among the parts, so it becomes part -1 and keypadActivatePart() ignores
    // it.
    keypadActivatePart(static_cast<int>(parts().indexOf(pressed)));
}

bool SimilarFragrancesGrid::keypadTurn(int step)
{
    const QList<int> reachable = parts();
    const qsizetype at = reachable.indexOf(current_);
    const qsizetype next = at + step;
    // There is no wrapping round: a step past either end, or a grid without a current cell, leaves
    // current_ alone and returns false.
    if (at < 0 || next < 0 || next >= reachable.size()) {
        return false;
    }
    current_ = reachable[next];
    return true;
}

void SimilarFragrancesGrid::keypadActivate()
{
    keypadActivatePart(keypadCurrentPart());
}

QString SimilarFragrancesGrid::keypadDescription() const
{
    return keypadPartName(keypadCurrentPart());
}

QString SimilarFragrancesGrid::keypadRoleKey() const
{
    return QStringLiteral("access.role.button");
}

int SimilarFragrancesGrid::keypadPartCount() const
{
    return static_cast<int>(parts().size());
}

int SimilarFragrancesGrid::keypadCurrentPart() const
{
    return static_cast<int>(parts().indexOf(current_));
}

QRect SimilarFragrancesGrid::keypadPartRect(int part) const
{
    // A part number outside the list becomes index -1 and so an empty rectangle.
    return cellRect(parts().value(part, -1));
}

QString SimilarFragrancesGrid::keypadPartName(int part) const
{
    const int index = parts().value(part, -1);
    return index >= 0 ? cells_[index].accessibleName : QString();
}

void SimilarFragrancesGrid::keypadActivatePart(int part)
{
    const int index = parts().value(part, -1);
    if (index < 0) {
        return;
    }
    // Set before the signal, so a receiver that asks for currentCell() gets the tapped cell,
    // whether the tap came from the mouse or the keypad.
    current_ = index;
    emit tapped(cells_[index].tag);
}

}  // namespace kivo
