#pragma once

#include "platform/ui/IndexPath.h"

#include <QSizeF>

namespace kivo {

class CollectionView;

// How big each item is and what a tap on it does. Every answer has a
// default: the view's itemSize(), selection allowed, nothing done.
//
// Ownership: the view borrows its delegate.
//
// Threads: the main thread only, like every widget.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;

    virtual QSizeF sizeForItemAtIndexPath(CollectionView& view, const IndexPath& path);
    virtual bool shouldSelectItemAtIndexPath(CollectionView& view, const IndexPath& path);
    virtual void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& path);

private:
    // The item view's questions (see ItemViewOf) in this protocol's names.
    template <typename, typename, typename, typename>
    friend class ItemViewOf;
    bool shouldSelect(CollectionView& view, const IndexPath& path) { return shouldSelectItemAtIndexPath(view, path); }
    void didSelect(CollectionView& view, const IndexPath& path) { didSelectItemAtIndexPath(view, path); }
};

}  // namespace kivo
