#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "screenbase/LayoutResource.h"
#include "store/Records.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kivo {

// The fragrance tile: one fragrance in a list or grid, as a bottle picture, a
// gender icon, the brand name, the fragrance name and a marker line for new
// and online-only fragrances. The host sets `fragrance` and `brand`; every
// layout pass fills the five views from them, so a reused tile shows exactly
// what it was given last. The bottle picture is asked for once per fragrance
// and scaled once per size; a fragrance without one is asked again on the
// next pass, so a picture that arrives later shows. What a tap does belongs
// to the host.
//
// Ownership: the tile owns its five views (children); it shares the records.
// In a collection view the view owns the tile (see CollectionViewCell).
//
// Threads: the main thread only, like every widget.
class KivoNewFragranceCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    static const QString kReuseIdentifier;  // "fragrance_cell"

    explicit KivoNewFragranceCollectionViewCell(QWidget* parent = nullptr);
    ~KivoNewFragranceCollectionViewCell() override;

    // The tile's layout resource, "KivoNewFragranceCollectionViewCell": one
    // top-level object, a new tile.
    static LayoutResource layoutResource();

    FragrancePtr fragrance() const { return fragrance_; }
    void setFragrance(FragrancePtr fragrance);
    BrandPtr brand() const { return brand_; }
    void setBrand(BrandPtr brand);

    QLabel* genderImageView() const { return genderImageView_; }
    QLabel* fragranceImageView() const { return fragranceImageView_; }
    QLabel* fragranceNameLabel() const { return fragranceNameLabel_; }
    QLabel* brandLabel() const { return brandLabel_; }
    QLabel* onlineLabel() const { return onlineLabel_; }

    // Fills the five views from `fragrance` and `brand` and places them.
    void layoutSubviews();

    // The marker line for the two flags, in the customer's language now.
    static QString markerText(bool newFragrance, bool onlineOnly);
    // The gender icon's resource name for a gender id.
    static QString genderImageName(qint64 genderId);

    // The bottle picture of a fragrance (the image store's large image: a
    // picture of the bundle, else a downloaded one, else none). The screen
    // that shows the tile gives it its image store's accessor; unset means
    // no picture.
    using LargeImageProvider = std::function<QPixmap(const Fragrance& fragrance)>;
    void setLargeImageProvider(LargeImageProvider provider) { largeImage_ = std::move(provider); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FragrancePtr fragrance_;
    BrandPtr brand_;
    LargeImageProvider largeImage_;
    // The bottle picture of `fragrance_` as the provider gave it, and as
    // last scaled for the picture view.
    QPixmap bottle_;
    QPixmap scaledBottle_;
    QSize scaledBottleSize_;
    QLabel* genderImageView_ = nullptr;
    QLabel* fragranceImageView_ = nullptr;
    QLabel* fragranceNameLabel_ = nullptr;
    QLabel* brandLabel_ = nullptr;
    QLabel* onlineLabel_ = nullptr;
};

}  // namespace kivo
