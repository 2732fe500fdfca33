#include "platform/ui/ItemView.h"

#include "platform/core/Logging.h"
#include "platform/ui/ReusableCell.h"
#include "platform/ui/ScrollIndicator.h"

#include <QEvent>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>

#include <algorithm>
#include <cmath>

namespace kivo {
namespace {

// Rounds both edges, so that neighbouring cells meet without gaps.
QRect alignedRect(const QRectF& rect)
{
    const int left = int(std::lround(rect.left()));
    const int top = int(std::lround(rect.top()));
    const int right = int(std::lround(rect.right()));
    const int bottom = int(std::lround(rect.bottom()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// Turns updates back on in a widget and its children, as coming back on
// through setUpdatesEnabled does, except where one was turned off itself.
void enableUpdates(QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        return;
    }
    widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    for (QObject* child : widget->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) {
            enableUpdates(w);
        }
    }
}

// A render of the window (a snapshot, a screenshot, the scaled window's
// scene) first delivers the resize events that views laid out while hidden
// still owe, turning each view's updates off meanwhile and on again without
// handing that down. A cell made for the viewport in that moment would keep
// the passing "off" and never paint, so it takes the viewport's lasting
// state: on, unless the viewport or the view above it has updates off.
void adoptLastingUpdates(QWidget* cell, const QWidget* viewport)
{
    const QWidget* view = viewport->parentWidget();
    const bool passingOff = !viewport->updatesEnabled() && !viewport->testAttribute(Qt::WA_ForceUpdatesDisabled) &&
                            (view == nullptr || view->updatesEnabled());
    if (passingOff) {
        enableUpdates(cell);
    }
}

}  // namespace

ItemView::ItemView(QWidget* parent)
    : QAbstractScrollArea(parent),
      selection_({[this](const IndexPath& path) { return flatIndex(path) >= 0; },
                  [this](const IndexPath& path) { return shouldSelect(path); },
                  [this](const IndexPath& path) { didSelect(path); },
                  [this](const IndexPath& path, bool selected) {
                      if (ReusableCell* cell = visibleCell(path)) {
                          cell->setSelected(selected);
                      }
                  }})
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    // A short press delay lets a quick tap reach the cell while a drag still
    // scrolls without selecting anything.
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.1);
    properties.setScrollMetric(QScrollerProperties::DragStartDistance, 0.003);
    properties.setScrollMetric(QScrollerProperties::DecelerationFactor, 0.2);
    properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.4);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.1);
    scroller->setScrollerProperties(properties);
    setScrollDirection(ScrollDirection::Vertical);

    indicator_ = new ScrollIndicator(viewport(), this);
}

ItemView::~ItemView()
{
    QScroller::ungrabGesture(viewport());
}

void ItemView::reloadData()
{
    stopScrolling();
    // The cells in sight go back to the pool without leaving the screen, the
    // last item's first: the pool hands out the cell put in last first, so
    // items laid out again in the same places take back the cells already
    // there, and only the cells left over are hidden. A list reloaded on
    // every keystroke so neither hides nor shows nor moves its rows.
    std::vector<ReusableCell*> parked;
    parked.reserve(visible_.size());
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) {
        ReusableCell* cell = it->second;
        cell->setHighlighted(false);
        pool_.recycle(cell->reuseIdentifier_, cell);
        parked.push_back(cell);
    }
    visible_.clear();
    selection_.clear();
    relayout();
    for (ReusableCell* cell : parked) {
        const bool retaken = std::any_of(visible_.begin(), visible_.end(),
                                         [cell](const auto& shown) { return shown.second == cell; });
        if (!retaken) {
            cell->hide();
        }
    }
}

void ItemView::itemsAppended()
{
    relayout();
    QScroller* scroller = QScroller::scroller(viewport());
    if (scroller->state() != QScroller::Inactive) {
        scroller->resendPrepareEvent();
    }
}

int ItemView::numberOfSections() const
{
    return int(layout_.sectionStarts.size());
}

int ItemView::numberOfItemsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections()) {
        return 0;
    }
    const int end = section + 1 < numberOfSections() ? layout_.sectionStarts[section + 1]
                                                     : int(layout_.rects.size());
    return end - layout_.sectionStarts[section];
}

int ItemView::flatIndex(const IndexPath& path) const
{
    if (!path.isValid() || path.item() >= numberOfItemsInSection(path.section())) {
        return -1;
    }
    return layout_.sectionStarts[path.section()] + path.item();
}

IndexPath ItemView::pathForFlat(int flat) const
{
    if (flat < 0 || flat >= int(layout_.rects.size())) {
        return {};
    }
    // The last section starting at or before `flat` (empty sections share
    // their start with the next one).
    const auto after = std::upper_bound(layout_.sectionStarts.begin(), layout_.sectionStarts.end(), flat);
    const int section = int(after - layout_.sectionStarts.begin()) - 1;
    return IndexPath::forItem(flat - layout_.sectionStarts[section], section);
}

QRectF ItemView::rectForItem(const IndexPath& path) const
{
    const int flat = flatIndex(path);
    return flat < 0 ? QRectF() : layout_.rects[flat];
}

std::optional<IndexPath> ItemView::indexPathForItemAt(const QPoint& viewportPoint) const
{
    const QPointF content = QPointF(viewportPoint) + contentOffset() - QPointF(inset_.left(), inset_.top());
    const qreal along = direction_ == ScrollDirection::Vertical ? content.y() : content.x();
    const auto line = std::partition_point(layout_.lines.begin(), layout_.lines.end(),
                                           [along](const Line& l) { return l.end <= along; });
    if (line == layout_.lines.end() || line->start > along) {
        return std::nullopt;
    }
    for (int flat = line->first; flat < line->first + line->count; ++flat) {
        if (layout_.rects[flat].contains(content)) {
            return pathForFlat(flat);
        }
    }
    return std::nullopt;
}

QList<IndexPath> ItemView::indexPathsForVisibleItems() const
{
    QList<IndexPath> paths;
    for (const auto& [flat, cell] : visible_) {
        paths.append(pathForFlat(flat));
    }
    return paths;
}

bool ItemView::allowsSelection() const
{
    return selection_.allowsSelection();
}

void ItemView::setAllowsSelection(bool allows)
{
    selection_.setAllowsSelection(allows);
}

QList<IndexPath> ItemView::indexPathsForSelectedItems() const
{
    return selection_.selectedItems();
}

void ItemView::selectItem(const IndexPath& path, Animated animated, ScrollPosition position)
{
    if (selection_.select(path) && position != ScrollPosition::None) {
        scrollToItem(path, position, animated);
    }
}

void ItemView::deselectItem(const IndexPath& path, Animated)
{
    selection_.deselect(path);
}

bool ItemView::tapItem(const IndexPath& path)
{
    return selection_.tap(path);
}

bool ItemView::shouldSelect(const IndexPath&)
{
    return true;
}

void ItemView::didSelect(const IndexPath&) {}

void ItemView::registerCellFactory(const QString& reuseIdentifier, CellFactory factory)
{
    pool_.registerFactory(reuseIdentifier, std::move(factory));
}

ReusableCell* ItemView::dequeueCell(const QString& reuseIdentifier, const IndexPath& path)
{
    if (ReusableCell* cell = pool_.take(reuseIdentifier)) {
        cell->indexPath_ = path;
        return cell;
    }
    ReusableCell* cell = pool_.make(reuseIdentifier);
    if (!cell) {
        qCWarning(lcUi, "No cell is registered for the reuse identifier %s", qPrintable(reuseIdentifier));
        cell = makeBlankCell();
    }
    cell->reuseIdentifier_ = reuseIdentifier;
    cell->indexPath_ = path;
    cell->hide();
    cell->setParent(viewport());
    adoptLastingUpdates(cell, viewport());
    connect(cell, &ReusableCell::tapped, this, &ItemView::cellTapped);
    return cell;
}

ReusableCell* ItemView::visibleCell(const IndexPath& path) const
{
    const auto found = visible_.find(flatIndex(path));
    return found == visible_.end() ? nullptr : found->second;
}

QList<ReusableCell*> ItemView::visibleCellList() const
{
    QList<ReusableCell*> cells;
    for (const auto& [flat, cell] : visible_) {
        cells.append(cell);
    }
    return cells;
}

void ItemView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

bool ItemView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Show && !laidOut_) {
        relayout();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ItemView::relayout()
{
    Layout fresh;
    const QSizeF view = viewport()->size();
    const QSizeF available(std::max<qreal>(0, view.width() - inset_.left() - inset_.right()),
                           std::max<qreal>(0, view.height() - inset_.top() - inset_.bottom()));
    computeLayout(fresh, available);
    layout_ = std::move(fresh);
    laidOut_ = true;
    // Cells for items that no longer exist go back to the pool.
    const int count = int(layout_.rects.size());
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first >= count) {
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            it->second->indexPath_ = pathForFlat(it->first);
            ++it;
        }
    }
    updateScrollBars();
    updateVisibleCells();
}

std::pair<int, int> ItemView::visibleLineRange() const
{
    const bool vertical = direction_ == ScrollDirection::Vertical;
    const qreal offset = vertical ? verticalScrollBar()->value() - inset_.top()
                                  : horizontalScrollBar()->value() - inset_.left();
    // The far inset is covered (the keyboard over the foot of a list): an
    // item wholly under it is not in sight, so it gets no cell, and the
    // covering view is not repainted for it.
    const qreal extent = vertical ? viewport()->height() - inset_.bottom() : viewport()->width() - inset_.right();
    const qreal low = offset;
    const qreal high = std::max(low, offset + extent);
    const auto first = std::partition_point(layout_.lines.begin(), layout_.lines.end(),
                                            [low](const Line& l) { return l.end <= low; });
    const auto last = std::partition_point(first, layout_.lines.end(),
                                           [high](const Line& l) { return l.start < high; });
    return {int(first - layout_.lines.begin()), int(last - layout_.lines.begin())};
}

void ItemView::updateVisibleCells()
{
    if (!laidOut_ || updatingCells_) {
        return;
    }
    updatingCells_ = true;
    const auto [firstLine, endLine] = visibleLineRange();
    int low = 0;
    int high = 0;  // flat indices [low, high) are in sight
    if (firstLine < endLine) {
        low = layout_.lines[firstLine].first;
        const Line& last = layout_.lines[endLine - 1];
        high = last.first + last.count;
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first < low || it->first >= high) {
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (int flat = low; flat < high; ++flat) {
        auto found = visible_.find(flat);
        if (found != visible_.end()) {
            placeCell(found->second, flat);
            continue;
        }
        if (layout_.rects[flat].isEmpty()) {
            continue;
        }
        const IndexPath path = pathForFlat(flat);
        ReusableCell* cell = cellFor(path);
        if (!cell) {
            cell = dequeueCell(QString(), path);
        }
        cell->indexPath_ = path;
        cell->setSelected(selection_.isSelected(path));
        visible_[flat] = cell;
        placeCell(cell, flat);
        cell->show();
    }
    updatingCells_ = false;
}

void ItemView::placeCell(ReusableCell* cell, int flat)
{
    const QPointF shift(inset_.left() - horizontalScrollBar()->value(), inset_.top() - verticalScrollBar()->value());
    const QRect frame = alignedRect(layout_.rects[flat].translated(shift));
    cell->setGeometry(frame);
    // A cell that reaches under the far inset (the keyboard over the foot of
    // a list) is cut to its part in sight, so that a change to it repaints
    // nothing of the view that covers the rest.
    const bool vertical = direction_ == ScrollDirection::Vertical;
    const qreal farInset = vertical ? inset_.bottom() : inset_.right();
    const int edge = int(std::lround(vertical ? viewport()->height() - farInset : viewport()->width() - farInset));
    const int reach = vertical ? frame.bottom() + 1 : frame.right() + 1;
    if (farInset > 0 && reach > edge) {
        const QRegion seen(vertical ? QRect(0, 0, frame.width(), std::max(0, edge - frame.top()))
                                    : QRect(0, 0, std::max(0, edge - frame.left()), frame.height()));
        if (cell->mask() != seen) {
            cell->setMask(seen);
        }
    } else if (!cell->mask().isEmpty()) {
        cell->clearMask();
    }
}

void ItemView::recycle(ReusableCell* cell)
{
    cell->hide();
    cell->setHighlighted(false);
    pool_.recycle(cell->reuseIdentifier_, cell);
}

void ItemView::cellTapped(ReusableCell* cell)
{
    for (const auto& [flat, shown] : visible_) {
        if (shown == cell) {
            tapItem(pathForFlat(flat));
            return;
        }
    }
}

}  // namespace kivo
