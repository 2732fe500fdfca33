#pragma once

#include "platform/ui/IndexPath.h"

#include <QList>

#include <functional>
#include <set>

namespace kivo {

// The selection of an item view and what a tap on an item does, apart from
// any widget: the view hands it taps and asks it what is selected; it asks
// the view (through the hooks) whether an item exists, whether the delegate
// lets it be selected, tells the view which items to show as selected, and
// reports the selection. One item at a time is selected.
//
// A tap on an item that is not laid out does nothing and is refused (false).
// A tap on an item, while selection is allowed and the delegate agrees,
// selects it (deselecting the one before) and reports it; otherwise it
// changes nothing. Either way a tap on a laid-out item is taken (true).
//
// Ownership: a member of its view; the hooks must not outlive the view.
// Threads: the thread of its view.
class SelectionController {
public:
    struct Hooks {
        std::function<bool(const IndexPath&)> exists;        // laid out
        std::function<bool(const IndexPath&)> shouldSelect;  // the delegate's say
        std::function<void(const IndexPath&)> didSelect;     // the delegate's report
        std::function<void(const IndexPath&, bool selected)> showSelected;  // the cell in sight, if any
    };

    explicit SelectionController(Hooks hooks);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    QList<IndexPath> selectedItems() const;
    bool isSelected(const IndexPath& path) const { return selected_.count(path) > 0; }

    // Selects `path` alone without asking the delegate; false (and nothing
    // changes) when it is not laid out.
    bool select(const IndexPath& path);
    void deselect(const IndexPath& path);
    // Forgets the selection without touching cells (the view reloads them).
    void clear() { selected_.clear(); }

    // A customer's tap on the item, by the rules above.
    bool tap(const IndexPath& path);

private:
    Hooks hooks_;
    std::set<IndexPath> selected_;
    bool allowsSelection_ = true;
};

}  // namespace kivo
