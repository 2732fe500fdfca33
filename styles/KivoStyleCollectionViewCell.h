#pragma once

#include "platform/ui/CollectionViewCell.h"

#include <QLabel>

namespace kivo {

class ImageView;

// A style's tile on the style screen (reuse identifier "Cell"): the style's
// picture filling the tile (the child tagged 100) and its name in capitals
// across the lower part (the child tagged 101).
//
// Ownership: the tile owns its two children; the collection view owns the
// tile.
// Threads: main thread only, like every widget.
class KivoStyleCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    static const QString kReuseIdentifier;  // "Cell"
    static constexpr int kImageTag = 100;
    static constexpr int kNameTag = 101;

    explicit KivoStyleCollectionViewCell(QWidget* parent = nullptr);
    ~KivoStyleCollectionViewCell() override;

    // The child that carries `tag` (100 or 101); null for another tag.
    QWidget* viewWithTag(int tag) const;
    ImageView* imageView() const { return imageView_; }
    QLabel* nameLabel() const { return nameLabel_; }

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* imageView_ = nullptr;
    QLabel* nameLabel_ = nullptr;
};

}  // namespace kivo
