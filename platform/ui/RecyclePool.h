#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace kivo {

// The cells of an item view that are out of sight, waiting by reuse
// identifier for an item of the same kind to come into sight, and the
// factories that make new ones.
//
// Contract: a cell that take() hands out has been reset -- its
// prepareForReuse() has run since its last use -- so nothing of the item it
// showed before can show for the next one. `Cell` is any type with a
// prepareForReuse() method (ReusableCell in the views, a plain object in
// tests).
//
// Ownership: the pool holds pointers only; the cells belong to whoever owns
// them (an item view's viewport). A cell is either in sight or in the pool,
// never both.
// Threads: the thread of the view that uses it.
template <typename Cell>
class RecyclePool {
public:
    using Factory = std::function<Cell*()>;

    void registerFactory(const QString& reuseIdentifier, Factory factory)
    {
        factories_.insert(reuseIdentifier, std::move(factory));
    }

    // A waiting cell for `reuseIdentifier`, reset; null when none waits.
    Cell* take(const QString& reuseIdentifier)
    {
        const auto waiting = pool_.find(reuseIdentifier);
        if (waiting == pool_.end() || waiting->isEmpty()) {
            return nullptr;
        }
        Cell* cell = waiting->takeLast();
        cell->prepareForReuse();
        return cell;
    }

    // A new cell from the factory registered for `reuseIdentifier`; null
    // when there is none or it makes none.
    Cell* make(const QString& reuseIdentifier) const
    {
        const auto factory = factories_.constFind(reuseIdentifier);
        return factory != factories_.constEnd() && *factory ? (*factory)() : nullptr;
    }

    // Puts a cell that left sight into the pool.
    void recycle(const QString& reuseIdentifier, Cell* cell) { pool_[reuseIdentifier].append(cell); }

    // How many cells wait for `reuseIdentifier`.
    int waiting(const QString& reuseIdentifier) const
    {
        const auto found = pool_.constFind(reuseIdentifier);
        return found == pool_.constEnd() ? 0 : int(found->size());
    }

private:
    QHash<QString, Factory> factories_;
    QHash<QString, QList<Cell*>> pool_;
};

}  // namespace kivo
