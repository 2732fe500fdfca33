#pragma once

#include "platform/ui/ItemViewOf.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kivo {

// A single-column list of rows, section after section, each as wide as the
// view. Only rows in sight have cell widgets (see ItemView), so a list of
// 20,000 fragrances scrolls as smoothly as a short one.
//
// The data source, the delegate and the cells (registered, dequeued, in
// sight) are typed for rows (see ItemViewOf).
//
// Ownership: as ItemView; the data source and the delegate are borrowed.
//
// Threads: the main thread only, like every widget.
class TableView : public ItemViewOf<TableView, TableViewCell, TableViewDataSource, TableViewDelegate> {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // The height of every row when the delegate does not say (44).
    qreal rowHeight() const;
    void setRowHeight(qreal height);

    int numberOfRowsInSection(int section) const;

    // The row showing `path`; null when the row is out of sight.
    TableViewCell* cellForRow(const IndexPath& path) const;

    void scrollToRow(const IndexPath& path, ScrollPosition position, Animated animated);
    void deselectRow(const IndexPath& path, Animated animated);

protected:
    void computeLayout(Layout& layout, const QSizeF& viewportSize) override;

private:
    qreal rowHeight_ = 44;
};

}  // namespace kivo
