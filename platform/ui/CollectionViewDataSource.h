#pragma once

#include "platform/ui/IndexPath.h"

namespace kivo {

class CollectionView;
class CollectionViewCell;

// What a collection view shows: sections of items and a cell for each item
// in sight. A screen implements it and hands itself to the view.
//
// Ownership: the view borrows its data source; the cells it returns come
// from the view's dequeueReusableCell() and stay the view's.
//
// Threads: the main thread only, like every widget.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSectionsInCollectionView(CollectionView& view);
    virtual int numberOfItemsInSection(CollectionView& view, int section) = 0;
    virtual CollectionViewCell* cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) = 0;

private:
    // The item view's questions (see ItemViewOf) in this protocol's names.
    template <typename, typename, typename, typename>
    friend class ItemViewOf;
    int sectionCount(CollectionView& view) { return numberOfSectionsInCollectionView(view); }
    int itemCount(CollectionView& view, int section) { return numberOfItemsInSection(view, section); }
    CollectionViewCell* cellFor(CollectionView& view, const IndexPath& path)
    {
        return cellForItemAtIndexPath(view, path);
    }
};

inline int CollectionViewDataSource::numberOfSectionsInCollectionView(CollectionView&)
{
    return 1;
}

}  // namespace kivo
