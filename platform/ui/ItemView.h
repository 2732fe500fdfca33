#pragma once

#include "platform/ui/Animated.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/RecyclePool.h"
#include "platform/ui/SelectionController.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kivo {

class ReusableCell;
class ScrollIndicator;

// The engine under TableView and CollectionView: a scrolling area whose
// items are laid out in one pass (a rectangle per item, grouped in lines
// along the scroll direction) and shown by cell widgets made only for the
// items in sight. Cells that scroll out of sight go to a recycle pool by
// reuse identifier and come back for the items that scroll in, so a list of
// 20,000 items costs no more widgets than a list of 20. Dragging scrolls
// kinetically (QScroller); a tap on a cell selects its item.
//
// The view lays out and places cells; its other roles are parts of their own:
// the recycle pool (RecyclePool, which resets a cell before it is reused),
// the selection and what a tap does (SelectionController) and the scroll
// indicator (ScrollIndicator).
//
// Ownership: the view owns its cells (in sight, children of the viewport;
// in the pool, hidden children too) and its cell factories. It does not own
// its data source or delegate, which must outlive it or be cleared.
//
// Threads: the main thread only, like every widget.
class ItemView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ScrollDirection { Vertical, Horizontal };
    enum class ScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };
    using CellFactory = std::function<ReusableCell*()>;

    explicit ItemView(QWidget* parent = nullptr);
    ~ItemView() override;

    // Puts every cell in sight back in the pool, lays the items out afresh
    // from the data source and shows the ones in sight; the data source's
    // dequeue hands back the cells already in those places (reset), so a
    // reload moves, hides and shows no cell that stays. Selection is cleared.
    void reloadData();
    // The data source has more items after its last ones (a list read page
    // by page): lays them out, keeping the cells in sight, the selection and
    // a running scroll, which can now go on into the new items.
    void itemsAppended();

    int numberOfSections() const;
    int numberOfItemsInSection(int section) const;

    // The item's rectangle in content coordinates (insets not counted);
    // empty for an index path that is not laid out.
    QRectF rectForItem(const IndexPath& path) const;
    // The item under a point of the viewport; none between items.
    std::optional<IndexPath> indexPathForItemAt(const QPoint& viewportPoint) const;

    QList<IndexPath> indexPathsForVisibleItems() const;

    ScrollDirection scrollDirection() const;

    // Space around the content, inside the scrolling area (the keyboard's
    // overlap at the bottom of a list, say). Zero by default. The bottom (or,
    // scrolling sideways, the right) inset counts as covered: items wholly
    // under it get no cell, and a cell partly under it paints (and repaints)
    // only its part in sight.
    QMarginsF contentInset() const;
    void setContentInset(const QMarginsF& inset);

    // The scroll position: how far the content has moved up and left.
    QPointF contentOffset() const;
    void setContentOffset(const QPointF& offset, Animated animated = Animated::No);
    QSizeF contentSize() const;

    void scrollToItem(const IndexPath& path, ScrollPosition position, Animated animated);

    bool allowsSelection() const;
    void setAllowsSelection(bool allows);
    QList<IndexPath> indexPathsForSelectedItems() const;
    // Select and deselect without asking the delegate.
    void selectItem(const IndexPath& path, Animated animated, ScrollPosition position = ScrollPosition::None);
    void deselectItem(const IndexPath& path, Animated animated);

    // Taps the item as the customer would (the delegate decides); for the
    // remote driver and tests. False when the item is not laid out.
    bool tapItem(const IndexPath& path);

    // Ends a kinetic scroll at once.
    void stopScrolling();

protected:
    // One line of items across the scroll direction: its extent along the
    // scroll direction and its first item (flat index) and item count.
    struct Line {
        qreal start = 0;
        qreal end = 0;
        int first = 0;
        int count = 0;
    };
    struct Layout {
        std::vector<int> sectionStarts;  // flat index of each section's first item
        std::vector<QRectF> rects;       // by flat index
        std::vector<Line> lines;
        QSizeF contentSize;
    };

    // Subclasses answer these from their data source and delegate.
    virtual int sectionCount() = 0;
    virtual int itemCount(int section) = 0;
    // Lays out every item; `viewportSize` is the viewport less the insets.
    virtual void computeLayout(Layout& layout, const QSizeF& viewportSize) = 0;
    virtual ReusableCell* cellFor(const IndexPath& path) = 0;
    virtual bool shouldSelect(const IndexPath& path);
    virtual void didSelect(const IndexPath& path);
    // The cell for an identifier nobody registered, and for a data source
    // that gives no cell: blank, of the subclass's kind.
    virtual ReusableCell* makeBlankCell() = 0;

    void setScrollDirection(ScrollDirection direction);

    void registerCellFactory(const QString& reuseIdentifier, CellFactory factory);
    ReusableCell* dequeueCell(const QString& reuseIdentifier, const IndexPath& path);
    ReusableCell* visibleCell(const IndexPath& path) const;
    QList<ReusableCell*> visibleCellList() const;

    int flatIndex(const IndexPath& path) const;
    IndexPath pathForFlat(int flat) const;

    // Lays out again when the viewport's size changes.
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void updateScrollBars();
    void showScrollIndicator();
    void updateVisibleCells();
    void recycle(ReusableCell* cell);
    void placeCell(ReusableCell* cell, int flat);
    void cellTapped(ReusableCell* cell);
    std::pair<int, int> visibleLineRange() const;
    QPointF maximumOffset() const;

    ScrollDirection direction_ = ScrollDirection::Vertical;
    Layout layout_;
    QMarginsF inset_;
    RecyclePool<ReusableCell> pool_;
    std::map<int, ReusableCell*> visible_;  // flat index to the cell in sight
    SelectionController selection_;
    bool updatingCells_ = false;
    bool laidOut_ = false;
    ScrollIndicator* indicator_ = nullptr;
    QPointF lastOffset_;
};

}  // namespace kivo
