#pragma once

#include "platform/ui/ItemView.h"

#include <QList>
#include <QString>

#include <functional>

namespace kivo {

// What TableView and CollectionView share above the ItemView engine, typed
// for their own kind of cell, data source and delegate: the borrowed data
// source and delegate, cell registration and dequeueing, the cells in sight
// and the blank cell for an unregistered identifier. What a view asks its
// data source and delegate, and its layout, stay with the view.
//
// Ownership: as ItemView; the data source and the delegate are borrowed.
//
// Threads: the main thread only, like every widget.
template <typename Cell, typename DataSource, typename Delegate>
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
    // The cell showing `path`; null when the item is out of sight.
    Cell* visibleCellOfKind(const IndexPath& path) const { return qobject_cast<Cell*>(visibleCell(path)); }

    ReusableCell* makeBlankCell() override { return new Cell; }

    DataSource* dataSource_ = nullptr;
    Delegate* delegate_ = nullptr;
};

}  // namespace kivo
