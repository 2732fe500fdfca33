#pragma once

#include "screenbase/KivoGridViewController.h"
#include "store/Records.h"


#include <memory>

namespace kivo {

// The style screen: the catalogue's styles as a grid of picture tiles, four
// across and two down per grid height. Choosing a style opens its
// fragrances (Routes::styleFragrances) and logs the choice. The style
// list is read once per screen; coming back only repaints it.
//
// Ownership: the screen owns its grid (through its base); it shares the
// records and borrows the services' style service.
// Threads: main thread only, like every screen.
class KivoStyleViewController : public KivoGridViewController {
    Q_OBJECT
public:
    static const QString kIdentifier;           // "style_view"

    explicit KivoStyleViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoStyleViewController() override;

    const QList<FragranceStylePtr>& styles() const { return styles_; }
    FragranceStylePtr selectedStyle() const { return selectedStyle_; }
    int currentStyle() const { return currentStyle_; }
    CollectionView* collectionView() const { return grid(); }

    // A tap on an explore item: the view's tag picks an entry of the
    // configuration's "explore_items", whose query gives the fragrances
    // that open. A tag past the list does nothing.
    void exploreItemTapped(QWidget* view);


    int numberOfItemsInSection(CollectionView& view, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    QSizeF sizeForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;

private:
    QList<FragranceStylePtr> styles_;
    FragranceStylePtr selectedStyle_;
    int currentStyle_ = -1;
};

}  // namespace kivo
