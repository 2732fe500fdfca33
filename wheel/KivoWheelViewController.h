#pragma once

#include "platform/ui/CollectionView.h"
#include "screenbase/KivoBaseViewController.h"
#include "store/Records.h"
#include "platform/ui/ImageView.h"
#include "wheel/ReflectionView.h"
#include "wheel/WheelRotationEngine.h"
#include "wheel/WheelScrollViewManager.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace kivo {

// The explore-families screen: the fragrance wheel above a strip of cells
// for the family the wheel rests on: a family cell (title in the family
// colour, description, see all) and up to three stocked fragrances of the
// family in random order, with a mirror image of the strip below it. The
// family cell opens the family's whole list on the results screen; a tile
// opens the fragrance's details. Every newly shown family is logged (action
// type 3). On the keypad, left and right turn the wheel by one family and
// select opens the family's list.
//
// The family on show is tracked by its id, so a family the catalogue lacks
// shows its cell alone and turning back to the previous family shows that
// family's fragrances again.
//
// Ownership: owns its wheel, strip and records; borrows the services' query
// services.
// Threads: main thread only.
class KivoWheelViewController : public KivoBaseViewController,
                                public WheelScrollViewDelegate,
                                public CollectionViewDataSource,
                                public CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr double kCellHeightRatio = 0.4557291666666667;  // 350 / 768

    explicit KivoWheelViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoWheelViewController() override;

    // The wheel engine's callback; also called with 0 on first appearance.
    void itemSelected(qint64 segment) override;
    // Select on the keypad's wheel: the family's whole list, as its cell.
    void wheelActivated() override;
    // Sets the family fields for `segment` and gives the new tiles, or
    // nothing when the family on show stays.
    std::optional<QList<FragrancePtr>> resultsForSegment(qint64 segment);

    WheelScrollViewManager* fragranceWheelImageView() const { return fragranceWheelImageView_; }
    CollectionView* fragrancesCollectionView() const { return fragrancesCollectionView_; }
    ReflectionView* reflectionView() const { return reflectionView_; }

    qint64 currentSegment() const { return currentSegment_; }
    // The id of the family on show; -1 before the first.
    qint64 currentFamilyId() const { return currentFamilyId_; }
    FamilyPtr currentFamily() const { return currentFamily_; }
    QString familyTitle() const { return familyTitle_; }
    QString familyDescription() const { return familyDescription_; }
    QColor familyTitleColor() const { return familyTitleColor_; }
    QString headerImage() const { return headerImage_; }
    QList<FragrancePtr> fragrances() const { return fragrances_; }

    // The screen's `viewAll:` action, kept for its wiring: it does nothing;
    // the family cell (button included) opens the list.
    void viewAll() {}

    // CollectionViewDataSource / CollectionViewDelegate: the strip.
    int numberOfItemsInSection(CollectionView& view, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    QSizeF sizeForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& path) override;

    void prepareForSegue(StoryboardSegue& segue, QObject* sender) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;

private:
    void arrange();
    QSizeF cellSize();
    void reloadStrip();
    void openFamily();

    QPointer<WheelScrollViewManager> fragranceWheelImageView_;
    QPointer<ImageView> pointerView_;
    QPointer<CollectionView> fragrancesCollectionView_;
    QPointer<ReflectionView> reflectionView_;

    qint64 currentSegment_ = -1;
    qint64 currentFamilyId_ = -1;
    FamilyPtr currentFamily_;
    QString familyTitle_;
    QString familyDescription_;
    QColor familyTitleColor_;
    QString headerImage_;
    QList<FragrancePtr> fragrances_;
    FragrancePtr currentFragrance_;
    bool viewHasLoaded_ = false;
};

}  // namespace kivo
