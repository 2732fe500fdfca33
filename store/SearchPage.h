#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>

namespace kivo {

// Where a search read page by page stands. A search started on the search
// index goes on from the last row it read; one started without it goes on
// after the rows it has stepped over, so each page continues the order its
// first page began.
struct SearchPosition {
    enum class Kind {
        Start,      // nothing read yet
        AfterId,    // indexed: after the row with this id in the search's order
        AfterRows,  // unindexed: after this many rows of the query
    };
    Kind kind = Kind::Start;
    qint64 value = 0;
};

// One page of a search: its rows in the search's order, where the next page
// starts, and whether the search has no rows after these.
template <typename R>
struct SearchPage {
    QList<std::shared_ptr<R>> rows;
    SearchPosition next;
    bool atEnd = false;
};

}  // namespace kivo
