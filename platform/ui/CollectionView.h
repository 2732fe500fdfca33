#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ItemViewOf.h"

#include <QMarginsF>
#include <QSizeF>

namespace kivo {

// A grid of cells in a flow layout: items follow each other across the view
// and wrap into new lines, section after section; with a horizontal scroll
// direction they run down and wrap into new columns (the wheel's strip).
// Section insets and the spacing between items and between lines are zero
// unless set, so four items a quarter of the width wide fill a line. Only
// items in sight have cell widgets (see ItemView); the data source, the
// delegate and the cells are typed for collection cells (see ItemViewOf).
//
// Ownership: as ItemView; the data source and the delegate are borrowed.
//
// Threads: the main thread only, like every widget.
class CollectionView
    : public ItemViewOf<CollectionView, CollectionViewCell, CollectionViewDataSource, CollectionViewDelegate> {
    Q_OBJECT
public:
    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    // Runs the view in the given direction (vertical unless set).
    void setScrollDirection(ScrollDirection direction);

    // The size of every item when the delegate does not say (50 x 50).
    QSizeF itemSize() const;
    void setItemSize(const QSizeF& size);
    QMarginsF sectionInset() const;
    void setSectionInset(const QMarginsF& inset);
    qreal minimumInteritemSpacing() const;
    void setMinimumInteritemSpacing(qreal spacing);
    qreal minimumLineSpacing() const;
    void setMinimumLineSpacing(qreal spacing);

    // The cell showing `path`; null when the item is out of sight.
    CollectionViewCell* cellForItem(const IndexPath& path) const;

protected:
    void computeLayout(Layout& layout, const QSizeF& viewportSize) override;

private:
    QSizeF itemSize_{50, 50};
    QMarginsF sectionInset_;
    qreal interitemSpacing_ = 0;
    qreal lineSpacing_ = 0;
};

}  // namespace kivo
