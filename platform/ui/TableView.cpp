/*
 * Lays rows out in a single column and passes row calls on to the item view's general ones.
 * computeLayout() asks the delegate for the height of every row, in sight or not, so that answer
 * should be quick and cannot depend on a cell existing. The delegate's defaults give the same
 * result as having no delegate: the view's rowHeight().
 */
#include "platform/ui/TableView.h"

#include <algorithm>

namespace kivo {

qreal TableViewDelegate::heightForRowAtIndexPath(TableView& view, const IndexPath&)
{
    return view.rowHeight();
}

bool TableViewDelegate::willSelectRowAtIndexPath(TableView&, const IndexPath&)
{
    return true;
}

void TableViewDelegate::didSelectRowAtIndexPath(TableView&, const IndexPath&) {}

TableView::TableView(QWidget* parent) : ItemViewOf(parent) {}

TableView::~TableView() = default;

qreal TableView::rowHeight() const
{
    return rowHeight_;
}

void TableView::setRowHeight(qreal height)
{
    rowHeight_ = std::max<qreal>(0, height);
}

int TableView::numberOfRowsInSection(int section) const
{
    return numberOfItemsInSection(section);
}

TableViewCell* TableView::cellForRow(const IndexPath& path) const
{
    return visibleCellOfKind(path);
}

void TableView::scrollToRow(const IndexPath& path, ScrollPosition position, Animated animated)
{
    scrollToItem(path, position, animated);
}

void TableView::deselectRow(const IndexPath& path, Animated animated)
{
    deselectItem(path, animated);
}

void TableView::computeLayout(Layout& layout, const QSizeF& viewportSize)
{
    const qreal width = viewportSize.width();
    qreal y = 0;
    // Counts rows across all sections. Sections of 2, 0 and 3 rows start at 0, 2 and 2, so an
    // empty section shares its start with the next.
    int flat = 0;
    const int sections = sectionCount();
    layout.sectionStarts.reserve(sections);
    for (int section = 0; section < sections; ++section) {
        layout.sectionStarts.push_back(flat);
        const int rows = itemCount(section);
        layout.rects.reserve(layout.rects.size() + rows);
        layout.lines.reserve(layout.lines.size() + rows);
        for (int row = 0; row < rows; ++row) {
            qreal height = delegate_ ? delegate_->heightForRowAtIndexPath(*this, IndexPath::forRow(row, section))
                                     : rowHeight_;
            // A negative height would move y backwards and make rows overlap; it counts as 0.
            height = std::max<qreal>(0, height);
            layout.rects.emplace_back(0, y, width, height);
            layout.lines.push_back(Line{y, y + height, flat, 1});
            y += height;
            ++flat;
        }
    }
    layout.contentSize = QSizeF(width, y);
}

}  // namespace kivo
