#pragma once

#include "platform/ui/ItemView.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>

namespace kivo {

// What TableView and CollectionView share above the ItemView engine, typed
// for their own kind of view, cell, data source and delegate: the borrowed
// data source and delegate and the engine's questions put to them, cell
// registration and dequeueing, the cells in sight and the blank cell for an
// unregistered identifier. Each protocol answers the questions in its own
// names (its private adapters: sectionCount, itemCount and cellFor of a data
// source, shouldSelect and didSelect of a delegate). The layout stays with
// the view.
//
// Ownership: as ItemView; the data source and the delegate are borrowed.
//
// Threads: the main thread only, like every widget.
template <typename View, typename Cell, typename DataSource, typename Delegate>
class ItemViewOf : public ItemView {
public:
    using Factory = std::function<Cell*()>;

    explicit ItemViewOf(QWidget* parent = nullptr) : ItemView(parent) {}

    DataSource* dataSource() const { return dataSource_; }
    void setDataSource(DataSource* dataSource) { dataSource_ = dataSource; }
    Delegate* delegate() const { return delegate_; }
    void setDelegate(Delegate* delegate) { delegate_ = delegate; }

    // Cells of a reuse identifier are made by `factory` when the pool has
    // none to give back.
    void registerCell(const QString& reuseIdentifier, Factory factory)
    {
        registerCellFactory(reuseIdentifier, [factory = std::move(factory)]() -> ReusableCell* {
            return factory ? factory() : nullptr;
        });
    }
    template <typename Made>
    void registerClass(const QString& reuseIdentifier)
    {
        registerCell(reuseIdentifier, [] { return new Made; });
    }

    // A cell for `path`: one from the pool (after prepareForReuse) or a new
    // one. Never null: an unregistered identifier gives a blank cell and a
    // log line.
    Cell* dequeueReusableCell(const QString& reuseIdentifier, const IndexPath& path)
    {
        // Every factory and the blank cell make cells of this view's kind.
        return static_cast<Cell*>(dequeueCell(reuseIdentifier, path));
    }
    template <typename Made>
    Made* dequeueReusableCellOfType(const QString& reuseIdentifier, const IndexPath& path)
    {
        return dynamic_cast<Made*>(dequeueReusableCell(reuseIdentifier, path));
    }

    QList<Cell*> visibleCells() const
    {
        QList<Cell*> cells;
        for (ReusableCell* cell : visibleCellList()) {
            if (auto* typed = qobject_cast<Cell*>(cell)) {
                cells.append(typed);
            }
        }
        return cells;
    }

protected:
    // Without a data source the view is empty; without a delegate every item
    // may be selected.
    int sectionCount() override { return dataSource_ ? std::max(0, dataSource_->sectionCount(view())) : 0; }
    int itemCount(int section) override
    {
        return dataSource_ ? std::max(0, dataSource_->itemCount(view(), section)) : 0;
    }
    ReusableCell* cellFor(const IndexPath& path) override
    {
        return dataSource_ ? dataSource_->cellFor(view(), path) : nullptr;
    }
    bool shouldSelect(const IndexPath& path) override
    {
        return delegate_ ? delegate_->shouldSelect(view(), path) : true;
    }
    void didSelect(const IndexPath& path) override
    {
        if (delegate_) {
            delegate_->didSelect(view(), path);
        }
    }

    // The cell showing `path`; null when the item is out of sight.
    Cell* visibleCellOfKind(const IndexPath& path) const { return qobject_cast<Cell*>(visibleCell(path)); }

    ReusableCell* makeBlankCell() override { return new Cell; }

    DataSource* dataSource_ = nullptr;
    Delegate* delegate_ = nullptr;

private:
    View& view() { return static_cast<View&>(*this); }
};

}  // namespace kivo
