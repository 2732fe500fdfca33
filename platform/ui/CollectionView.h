#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ItemView.h"

#include <QMarginsF>
#include <QSizeF>

namespace kivo {

// A grid of cells in a flow layout: items follow each other across the view
// and wrap into new lines, section after section; with a horizontal scroll
// direction they run down and wrap into new columns (the wheel's strip).
// Section insets and the spacing between items and between lines are zero
// unless set, so four items a quarter of the width wide fill a line. Only
// items in sight have cell widgets (see ItemView).
//
// Ownership: as ItemView; the data source and the delegate are borrowed.
//
// Threads: the main thread only, like every widget.
class CollectionView : public ItemView {
    Q_OBJECT
public:
    using Factory = std::function<CollectionViewCell*()>;

    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    CollectionViewDataSource* dataSource() const;
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDelegate* delegate() const;
    void setDelegate(CollectionViewDelegate* delegate);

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

    // Cells of a reuse identifier are made by `factory` when the pool has
    // none to give back.
    void registerCell(const QString& reuseIdentifier, Factory factory);
    template <typename Cell>
    void registerClass(const QString& reuseIdentifier)
    {
        registerCell(reuseIdentifier, [] { return new Cell; });
    }
    // A cell for `path`: one from the pool (after prepareForReuse) or a new
    // one. Never null: an unregistered identifier gives a blank cell and a
    // log line.
    CollectionViewCell* dequeueReusableCell(const QString& reuseIdentifier, const IndexPath& path);
    template <typename Cell>
    Cell* dequeueReusableCellOfType(const QString& reuseIdentifier, const IndexPath& path)
    {
        return dynamic_cast<Cell*>(dequeueReusableCell(reuseIdentifier, path));
    }

    // The cell showing `path`; null when the item is out of sight.
    CollectionViewCell* cellForItem(const IndexPath& path) const;
    QList<CollectionViewCell*> visibleCells() const;

protected:
    int sectionCount() override;
    int itemCount(int section) override;
    void computeLayout(Layout& layout, const QSizeF& viewportSize) override;
    ReusableCell* cellFor(const IndexPath& path) override;
    bool shouldSelect(const IndexPath& path) override;
    void didSelect(const IndexPath& path) override;
    ReusableCell* makeBlankCell() override;

private:
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    QSizeF itemSize_{50, 50};
    QMarginsF sectionInset_;
    qreal interitemSpacing_ = 0;
    qreal lineSpacing_ = 0;
};

}  // namespace kivo
