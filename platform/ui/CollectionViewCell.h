#pragma once

#include "platform/ui/ReusableCell.h"

namespace kivo {

// A cell of a CollectionView. Screens derive their tiles from it and lay out
// their own children.
//
// Ownership: as ReusableCell; the collection view owns its cells.
//
// Threads: the main thread only, like every widget.
class CollectionViewCell : public ReusableCell {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr);
    ~CollectionViewCell() override;
};

}  // namespace kivo
