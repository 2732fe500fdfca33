#pragma once

#include "platform/ui/IndexPath.h"

namespace kivo {

class TableView;
class TableViewCell;

// What a table view lists: sections of rows and a cell for each row in
// sight. A screen implements it and hands itself to the view.
//
// Ownership: the view borrows its data source; the cells it returns come
// from the view's dequeueReusableCell() and stay the view's.
//
// Threads: the main thread only, like every widget.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView& view);
    virtual int numberOfRowsInSection(TableView& view, int section) = 0;
    virtual TableViewCell* cellForRowAtIndexPath(TableView& view, const IndexPath& path) = 0;

private:
    // The item view's questions (see ItemViewOf) in this protocol's names.
    template <typename, typename, typename, typename>
    friend class ItemViewOf;
    int sectionCount(TableView& view) { return numberOfSectionsInTableView(view); }
    int itemCount(TableView& view, int section) { return numberOfRowsInSection(view, section); }
    TableViewCell* cellFor(TableView& view, const IndexPath& path) { return cellForRowAtIndexPath(view, path); }
};

inline int TableViewDataSource::numberOfSectionsInTableView(TableView&)
{
    return 1;
}

}  // namespace kivo
