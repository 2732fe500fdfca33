#pragma once

#include "platform/ui/IndexPath.h"

#include <QtGlobal>

namespace kivo {

class TableView;

// How high each row is and what a tap on it does. Every answer has a
// default: the view's rowHeight(), selection allowed, nothing done.
// willSelectRowAtIndexPath runs before the row is selected (the screen
// stores the row's record there), didSelectRowAtIndexPath after.
//
// Ownership: the view borrows its delegate.
//
// Threads: the main thread only, like every widget.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual qreal heightForRowAtIndexPath(TableView& view, const IndexPath& path);
    // False refuses the selection.
    virtual bool willSelectRowAtIndexPath(TableView& view, const IndexPath& path);
    virtual void didSelectRowAtIndexPath(TableView& view, const IndexPath& path);

private:
    // The item view's questions (see ItemViewOf) in this protocol's names.
    template <typename, typename, typename, typename>
    friend class ItemViewOf;
    bool shouldSelect(TableView& view, const IndexPath& path) { return willSelectRowAtIndexPath(view, path); }
    void didSelect(TableView& view, const IndexPath& path) { didSelectRowAtIndexPath(view, path); }
};

}  // namespace kivo
