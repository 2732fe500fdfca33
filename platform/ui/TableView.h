#pragma once

#include "platform/ui/ItemView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kivo {

// A single-column list of rows, section after section, each as wide as the
// view. Only rows in sight have cell widgets (see ItemView), so a list of
// 20,000 fragrances scrolls as smoothly as a short one.
//
// Ownership: as ItemView; the data source and the delegate are borrowed.
//
// Threads: the main thread only, like every widget.
class TableView : public ItemView {
    Q_OBJECT
public:
    using Factory = std::function<TableViewCell*()>;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    TableViewDataSource* dataSource() const;
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const;
    void setDelegate(TableViewDelegate* delegate);

    // The height of every row when the delegate does not say (44).
    qreal rowHeight() const;
    void setRowHeight(qreal height);

    int numberOfRowsInSection(int section) const;

    void registerCell(const QString& reuseIdentifier, Factory factory);
    template <typename Cell>
    void registerClass(const QString& reuseIdentifier)
    {
        registerCell(reuseIdentifier, [] { return new Cell; });
    }
    // A row for `path`: one from the pool (after prepareForReuse) or a new
    // one. Never null: an unregistered identifier gives a blank row and a log
    // line.
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier, const IndexPath& path);
    template <typename Cell>
    Cell* dequeueReusableCellOfType(const QString& reuseIdentifier, const IndexPath& path)
    {
        return dynamic_cast<Cell*>(dequeueReusableCell(reuseIdentifier, path));
    }

    TableViewCell* cellForRow(const IndexPath& path) const;
    QList<TableViewCell*> visibleCells() const;

    void scrollToRow(const IndexPath& path, ScrollPosition position, Animated animated);
    void deselectRow(const IndexPath& path, Animated animated);

protected:
    int sectionCount() override;
    int itemCount(int section) override;
    void computeLayout(Layout& layout, const QSizeF& viewportSize) override;
    ReusableCell* cellFor(const IndexPath& path) override;
    bool shouldSelect(const IndexPath& path) override;
    void didSelect(const IndexPath& path) override;
    ReusableCell* makeBlankCell() override;

private:
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    qreal rowHeight_ = 44;
};

}  // namespace kivo
