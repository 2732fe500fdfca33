#pragma once

#include <QWidget>

#include <memory>

namespace kivo {

// Keeps the view tree of a details page that has closed, built and laid out,
// so that the next details page re-binds it to its own fragrance instead of
// building every panel, label and rule again. A page pushed while another is
// still on the stack (a tile of the similar grid opens the next fragrance
// over the last) builds its own tree, since both stay on the stack; the
// tree comes here when its page closes. One tree at most is kept.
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

    // The kept tree, or null when there is none.
    std::unique_ptr<QWidget> take() { return std::move(spare_); }
    // Keeps `tree` (parent already cleared, hidden) in place of any other.
    void give(std::unique_ptr<QWidget> tree) { spare_ = std::move(tree); }
    bool hasTree() const { return spare_ != nullptr; }

private:
    std::unique_ptr<QWidget> spare_;
};

}  // namespace kivo
