#pragma once

#include <QWidget>

#include <memory>

namespace kivo {

// Keeps the view tree of a details page that has closed, built and laid out,
// so that the next details page re-binds it to its own fragrance instead of
// building every panel, label and rule again. A page pushed while another is
// still on the stack (a tile of the similar grid opens the next fragrance
// over the last) builds its own tree, since both stay on the stack; the
// tree comes here when its page closes. One tree at most is kept, with the
// text scale it was laid out at: a page at another scale builds its own.
//
// Ownership: the pool owns the tree it keeps (no parent while kept); the
// storyboard's factory for the details page and every page it made share
// the pool.
// Threads: main thread only.
class DetailsViewPool {
public:
    DetailsViewPool() = default;
    DetailsViewPool(const DetailsViewPool&) = delete;
    DetailsViewPool& operator=(const DetailsViewPool&) = delete;

    // The kept tree if it was laid out at `textScale`, else null (and a tree
    // of another scale is let go).
    std::unique_ptr<QWidget> take(qreal textScale)
    {
        if (spareScale_ != textScale) {
            spare_.reset();
        }
        return std::move(spare_);
    }
    // Keeps `tree` (parent already cleared, hidden), laid out at `textScale`,
    // in place of any other.
    void give(std::unique_ptr<QWidget> tree, qreal textScale)
    {
        spare_ = std::move(tree);
        spareScale_ = textScale;
    }
    bool hasTree() const { return spare_ != nullptr; }

private:
    std::unique_ptr<QWidget> spare_;
    qreal spareScale_ = 1.0;
};

}  // namespace kivo
