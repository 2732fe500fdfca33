#pragma once

#include "screenbase/Handoff.h"
#include "screenbase/KivoGridViewController.h"
#include "store/Records.h"
#include "store/FragranceList.h"
#include "store/StyleManager.h"

#include <memory>

namespace kivo {

// The fragrances of one style: a full-width header with the style's picture
// and name above a grid of fragrance tiles, four across. Choosing a tile
// opens its details page (Routes::fragranceDetails); the header does
// nothing. Made anew for each chosen style.
//
// Ownership: the screen owns its grid (through its base); it shares the
// records and borrows the services' query services.
// Threads: main thread only, like every screen.
class KivoStyleFragrancesViewController : public KivoGridViewController,
                                          public StyleReceiver,
                                          public FragranceListReceiver {
    Q_OBJECT
public:
    static const QString kIdentifier;  // "style_fragrances_view"
    static constexpr int kHeaderHeight = 184;
    static constexpr int kTileHeight = 350;

    explicit KivoStyleFragrancesViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoStyleFragrancesViewController() override;

    void setStyle(FragranceStylePtr style) override;
    void setFragrances(const QList<FragrancePtr>& fragrances) override;
    // A style's list is read a page at a time as its tiles come into view.
    void setFragranceList(const FragranceList& fragrances) override;
    // The bar shows the logo; a title is kept, not shown.
    void setResultsTitle(const QString& title) override;

    FragranceStylePtr fragranceStyle() const { return fragranceStyle_; }
    const FragranceList& fragrances() const { return fragrances_; }
    FragrancePtr selectedFragrance() const { return selectedFragrance_; }
    CollectionView* fragrancesCollectionView() const { return grid(); }


    int numberOfSectionsInCollectionView(CollectionView& view) override;
    int numberOfItemsInSection(CollectionView& view, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    QSizeF sizeForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    bool shouldSelectItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;

private:
    // The fragrance of a tile; null for the header or a place past the list.
    FragrancePtr fragranceAt(const IndexPath& path) const;

    FragranceList fragrances_;
    FragranceStylePtr fragranceStyle_;
    FragrancePtr selectedFragrance_;
};

}  // namespace kivo
