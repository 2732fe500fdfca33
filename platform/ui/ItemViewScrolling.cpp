// The item view's scroll position: its direction, the content inset and
// offset, scrolling to an item, the scroll bars' ranges and the scroll
// indicator. Layout and cells are in ItemView.cpp.
#include "platform/ui/ItemView.h"

#include "platform/ui/ScrollIndicator.h"

#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>

#include <algorithm>
#include <cmath>

namespace kivo {
namespace {

constexpr int kScrollAnimationMilliseconds = 300;

// Along one axis: the offset nearest to `offset` at which the item's span
// from `start` to `end` lies between `visibleStart` and `visibleEnd` (its
// start edge first, when the span is the longer).
qreal leastOffsetShowing(qreal offset, qreal start, qreal end, qreal visibleStart, qreal visibleEnd)
{
    // Span and visible range are compared in viewport terms by subtracting the offset. With a
    // visible range of 0 to 600, an item from 900 to 960 gives 360 from offset 0 (960 - 600, its
    // end on the lower edge) and 900 from offset 950, where its start had gone 50 above the top.
    if (start - offset < visibleStart) {
        return start - visibleStart;
    }
    if (end - offset > visibleEnd) {
        return end - visibleEnd;
    }
    return offset;
}

}  // namespace

void ItemView::setScrollDirection(ScrollDirection direction)
{
    direction_ = direction;
    QScroller* scroller = QScroller::scroller(viewport());
    // The properties are a copy, so nothing changes for the scroller until they are set back
    // below. Overshoot is left on along the scroll direction alone, which keeps a sideways drag
    // from pulling a vertical list off its edge.
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    const QVariant on = QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               direction == ScrollDirection::Horizontal ? on : off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               direction == ScrollDirection::Vertical ? on : off);
    scroller->setScrollerProperties(properties);
    // Rectangles and lines depend on the direction, so an existing layout is redone; before the
    // first layout, storing the direction is enough.
    if (laidOut_) {
        relayout();
    }
}

ItemView::ScrollDirection ItemView::scrollDirection() const
{
    return direction_;
}

QMarginsF ItemView::contentInset() const
{
    return inset_;
}

void ItemView::setContentInset(const QMarginsF& inset)
{
    inset_ = inset;
    // The insets count towards the maximum offset, so the ranges come first: a smaller range can
    // pull the scroll position back, and the cells are then placed from the corrected position.
    updateScrollBars();
    updateVisibleCells();
}

QPointF ItemView::contentOffset() const
{
    // The scroll bars hold the position, so it is in whole pixels and within their ranges.
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QSizeF ItemView::contentSize() const
{
    return layout_.contentSize;
}

// How far the content with its insets reaches beyond the viewport. Content 2000 high with a bottom
// inset of 300 in a viewport of 800 gives 1500; content that fits gives 0, never a negative limit,
// which the clamp in setContentOffset relies on.
QPointF ItemView::maximumOffset() const
{
    const QSizeF view = viewport()->size();
    const qreal width = layout_.contentSize.width() + inset_.left() + inset_.right();
    const qreal height = layout_.contentSize.height() + inset_.top() + inset_.bottom();
    return QPointF(std::max<qreal>(0, width - view.width()), std::max<qreal>(0, height - view.height()));
}

void ItemView::setContentOffset(const QPointF& offset, Animated animated)
{
    const QPointF limit = maximumOffset();
    const QPointF target(std::clamp<qreal>(offset.x(), 0, limit.x()), std::clamp<qreal>(offset.y(), 0, limit.y()));
    // A hidden view jumps straight to the target even when animation is asked for.
    if (animated == Animated::Yes && isVisible()) {
        QScroller::scroller(viewport())->scrollTo(target, kScrollAnimationMilliseconds);
        return;
    }
    // A kinetic scroll still running would go on moving the bars away from the values set here.
    stopScrolling();
    horizontalScrollBar()->setValue(int(std::lround(target.x())));
    verticalScrollBar()->setValue(int(std::lround(target.y())));
}

void ItemView::scrollToItem(const IndexPath& path, ScrollPosition position, Animated animated)
{
    const QRectF rect = rectForItem(path);
    // A laid-out item of zero size also has a null rectangle, so the flat index decides whether
    // the path is unknown.
    if (rect.isNull() && flatIndex(path) < 0) {
        return;
    }
    const QSizeF view = viewport()->size();
    QPointF offset = contentOffset();
    // Where the item stands in scroll coordinates, insets counted.
    const QRectF placed = rect.translated(inset_.left(), inset_.top());
    const qreal visibleTop = inset_.top();
    // The edges of the uncovered part of the viewport. With a height of 800 and a bottom inset of
    // 300 it ends at 500, so Bottom brings an item ending at 960 to offset 460.
    const qreal visibleBottom = view.height() - inset_.bottom();
    const qreal visibleLeft = inset_.left();
    const qreal visibleRight = view.width() - inset_.right();
    // Each named position changes one axis and keeps the other at its current offset; None may
    // move both.
    switch (position) {
    case ScrollPosition::Top:
        offset.setY(placed.top() - visibleTop);
        break;
    case ScrollPosition::CenteredVertically:
        offset.setY(placed.center().y() - (visibleTop + visibleBottom) / 2);
        break;
    case ScrollPosition::Bottom:
        offset.setY(placed.bottom() - visibleBottom);
        break;
    case ScrollPosition::Left:
        offset.setX(placed.left() - visibleLeft);
        break;
    case ScrollPosition::CenteredHorizontally:
        offset.setX(placed.center().x() - (visibleLeft + visibleRight) / 2);
        break;
    case ScrollPosition::Right:
        offset.setX(placed.right() - visibleRight);
        break;
    case ScrollPosition::None:
        // The least movement that brings the whole item into sight.
        offset.setY(leastOffsetShowing(offset.y(), placed.top(), placed.bottom(), visibleTop, visibleBottom));
        offset.setX(leastOffsetShowing(offset.x(), placed.left(), placed.right(), visibleLeft, visibleRight));
        break;
    }
    // The offset may lie outside the range here, as when the last item is asked to the top;
    // setContentOffset clamps it.
    setContentOffset(offset, animated);
}

void ItemView::stopScrolling()
{
    QScroller::scroller(viewport())->stop();
}

void ItemView::scrollContentsBy(int, int)
{
    // Cells are placed from the scroll position; nothing is blitted.
    updateVisibleCells();
    // The indicator appears only when the position differs from the last one recorded, not on each
    // call.
    if (contentOffset() != lastOffset_) {
        lastOffset_ = contentOffset();
        showScrollIndicator();
    }
}

void ItemView::showScrollIndicator()
{
    const bool vertical = direction_ == ScrollDirection::Vertical;
    // The content length includes the insets, as in maximumOffset, so the indicator and the scroll
    // range agree on where the end is.
    indicator_->show(vertical ? ScrollIndicator::Axis::Vertical : ScrollIndicator::Axis::Horizontal,
                     vertical ? viewport()->height() : viewport()->width(),
                     vertical ? layout_.contentSize.height() + inset_.top() + inset_.bottom()
                              : layout_.contentSize.width() + inset_.left() + inset_.right(),
                     vertical ? contentOffset().y() : contentOffset().x());
}

void ItemView::updateScrollBars()
{
    const QPointF limit = maximumOffset();
    const QSize view = viewport()->size();
    // Rounded up so that a fractional end can be reached: a limit of 1200.4 gives a range to 1201,
    // which also leaves room for the rounding in setContentOffset.
    horizontalScrollBar()->setRange(0, int(std::ceil(limit.x())));
    verticalScrollBar()->setRange(0, int(std::ceil(limit.y())));
    // At least 1, even while the viewport has no size.
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

}  // namespace kivo
