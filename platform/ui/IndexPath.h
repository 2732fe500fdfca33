#pragma once

#include <QDebug>
#include <QHashFunctions>

#include <compare>

namespace kivo {

// The place of one cell in a table or collection view: its section and its
// item (a table calls the item its row). A default index path is invalid.
class IndexPath {
public:
    IndexPath() = default;

    static IndexPath forItem(int item, int section) { return IndexPath(section, item); }
    static IndexPath forRow(int row, int section) { return IndexPath(section, row); }

    int section() const { return section_; }
    int item() const { return item_; }
    int row() const { return item_; }
    bool isValid() const { return section_ >= 0 && item_ >= 0; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;

private:
    IndexPath(int section, int item) : section_(section), item_(item) {}

    int section_ = -1;
    int item_ = -1;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0)
{
    return qHashMulti(seed, path.section(), path.item());
}

inline QDebug operator<<(QDebug debug, const IndexPath& path)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << path.section() << ", " << path.item() << ')';
    return debug;
}

}  // namespace kivo
