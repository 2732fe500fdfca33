/*
 * Lays out items in wrapping lines, section by section, and supplies the delegate's defaults. The
 * setters only store sizes and spacings; computeLayout reads them, together with the delegate's
 * sizes, and fills the layout with one rectangle per item, the lines, each section's first flat
 * index and the content size. One pass serves both scroll directions by working in "along" and
 * "across" and swapping width and height at the edges.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace kivo {

QSizeF CollectionViewDelegate::sizeForItemAtIndexPath(CollectionView& view, const IndexPath&)
{
    return view.itemSize();
}

bool CollectionViewDelegate::shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&)
{
    return true;
}

void CollectionViewDelegate::didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}

CollectionView::CollectionView(QWidget* parent) : ItemViewOf(parent) {}

CollectionView::~CollectionView() = default;

void CollectionView::setScrollDirection(ScrollDirection direction)
{
    ItemView::setScrollDirection(direction);
}

QSizeF CollectionView::itemSize() const
{
    return itemSize_;
}

void CollectionView::setItemSize(const QSizeF& size)
{
    itemSize_ = size;
}

QMarginsF CollectionView::sectionInset() const
{
    return sectionInset_;
}

void CollectionView::setSectionInset(const QMarginsF& inset)
{
    sectionInset_ = inset;
}

qreal CollectionView::minimumInteritemSpacing() const
{
    return interitemSpacing_;
}

void CollectionView::setMinimumInteritemSpacing(qreal spacing)
{
    // A negative spacing becomes 0, so neighbours never overlap.
    interitemSpacing_ = std::max<qreal>(0, spacing);
}

qreal CollectionView::minimumLineSpacing() const
{
    return lineSpacing_;
}

void CollectionView::setMinimumLineSpacing(qreal spacing)
{
    lineSpacing_ = std::max<qreal>(0, spacing);
}

CollectionViewCell* CollectionView::cellForItem(const IndexPath& path) const
{
    return visibleCellOfKind(path);
}

void CollectionView::computeLayout(Layout& layout, const QSizeF& viewportSize)
{
    const bool vertical = scrollDirection() == ScrollDirection::Vertical;
    // Along: the scroll direction; across: the direction in which lines fill.
    const qreal acrossLimit = vertical ? viewportSize.width() : viewportSize.height();
    const qreal insetAcrossStart = vertical ? sectionInset_.left() : sectionInset_.top();
    const qreal insetAcrossEnd = vertical ? sectionInset_.right() : sectionInset_.bottom();
    const qreal insetAlongStart = vertical ? sectionInset_.top() : sectionInset_.left();
    const qreal insetAlongEnd = vertical ? sectionInset_.bottom() : sectionInset_.right();

    qreal along = 0;
    // Starts at the viewport's extent, so the content is never narrower than the view across the
    // lines.
    qreal acrossMax = acrossLimit;
    int flat = 0;
    const int sections = sectionCount();
    layout.sectionStarts.reserve(sections);
    for (int section = 0; section < sections; ++section) {
        // Recorded before the empty check: an empty section keeps its entry, equal to the next
        // section's start, but adds no insets.
        layout.sectionStarts.push_back(flat);
        const int items = itemCount(section);
        if (items == 0) {
            continue;
        }
        along += insetAlongStart;
        qreal across = insetAcrossStart;
        Line line{along, along, flat, 0};
        for (int item = 0; item < items; ++item) {
            // Asked for every item on each layout, in sight or not, so the delegate's answer
            // should be cheap.
            QSizeF size = delegate_ ? delegate_->sizeForItemAtIndexPath(*this, IndexPath::forItem(item, section))
                                    : itemSize_;
            size = size.expandedTo(QSizeF(0, 0));
            const qreal acrossSize = vertical ? size.width() : size.height();
            const qreal alongSize = vertical ? size.height() : size.width();
            // Half a point of slack, so that four quarters of an odd width
            // still share one line.
            if (line.count > 0 && across + acrossSize > acrossLimit - insetAcrossEnd + 0.5) {
                // With a width of 320, no insets or spacing and items 80 wide, the fourth ends at
                // 320 and stays; the fifth would end at 400 and wraps. An item too wide for any
                // line still gets one, since an empty line never wraps.
                layout.lines.push_back(line);
                along = line.end + lineSpacing_;
                across = insetAcrossStart;
                line = Line{along, along, flat, 0};
            }
            layout.rects.push_back(vertical ? QRectF(across, line.start, size.width(), size.height())
                                            : QRectF(line.start, across, size.width(), size.height()));
            // The tallest item sets the line's end: heights 40 and 60 from 20 end it at 80.
            line.end = std::max(line.end, line.start + alongSize);
            ++line.count;
            ++flat;
            across += acrossSize;
            // Taken before the spacing is added, so no gap trails the last item.
            acrossMax = std::max(acrossMax, across + insetAcrossEnd);
            across += interitemSpacing_;
        }
        // The loop stores a line only on wrapping, so the last one is stored here.
        layout.lines.push_back(line);
        along = line.end + insetAlongEnd;
    }
    layout.contentSize = vertical ? QSizeF(acrossMax, along) : QSizeF(along, acrossMax);
}

}  // namespace kivo
