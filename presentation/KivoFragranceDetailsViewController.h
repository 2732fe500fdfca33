#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "presentation/FragrancePrintPage.h"
#include "presentation/SimilarFragrancesGrid.h"
#include "screenbase/Handoff.h"
#include "screenbase/KivoBaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace kivo {

class DetailsViewPool;
class FragranceShareController;
class RecommendationManager;

// The page of one fragrance: a bottle panel (bottle picture, name,
// information line, gender icon and markers, story) and a pyramid panel (the
// pyramid picture, a tap on whose thirds picks the top, middle or bottom
// notes, or the accords when the fragrance shows no notes), above the
// similar-fragrances grid (SimilarFragrancesGrid, one widget that draws its
// cells): four recommendations and the family, brand, style and scent
// buttons. A note, accord or grid button opens the results list of what it
// names; a tile opens that fragrance's own page.
//
// The view tree is built once and re-bound: a page takes the tree a closed
// details page left in the pool (DetailsViewPool) and fills it with its own
// fragrance, and builds one only when the pool has none. The content is
// filled on the first appearance; the pyramid level and the screen name are
// set again on every appearance. A page given no fragrance stays empty.
//
// Ownership: the screen owns its views (children of its view) and shares the
// records it looks up and the pool; closing, it hands its tree to the pool.
// Threads: main thread only.
class KivoFragranceDetailsViewController : public KivoBaseViewController,
                                           public FragranceReceiver,
                                           public TableViewDataSource,
                                           public TableViewDelegate {
    Q_OBJECT
public:
    static const QString kIdentifier;  // "fragrance_detail_view"
    // The reuse identifier of the notes list's rows.
    static constexpr char kPyramidCell[] = "pyramid_cell";

    // The grid's tags.
    enum Tag { FamilyTag = 0, BrandTag = 2, ScentTag = 3, FirstTileTag = 4, StyleTag = 9 };

    explicit KivoFragranceDetailsViewController(KioskServices& services, QObject* parent = nullptr);
    // A page that takes its view tree from `pool` when the pool keeps one,
    // and leaves its own there when it closes.
    KivoFragranceDetailsViewController(KioskServices& services, std::shared_ptr<DetailsViewPool> pool,
                                       QObject* parent = nullptr);
    ~KivoFragranceDetailsViewController() override;

    void setFragrance(FragrancePtr fragrance) override;
    FragrancePtr fragrance() const { return fragrance_; }

    BrandPtr brand() const { return brand_; }
    NotePtr note() const { return note_; }
    FragranceStylePtr fragranceStyle() const { return fragranceStyle_; }
    const QList<RecommendationPtr>& recommendations() const { return recommendations_; }
    int pyramidType() const { return pyramidType_; }
    const QList<PyramidPtr>& pyramids() const { return pyramids_; }
    const QList<AccordPtr>& accords() const { return accords_; }

    // The pyramid level a tap at height `y` of a picture `height` high
    // selects: 1 in the top third, 2 in the middle third, 3 below.
    static int pyramidLevelForTap(qreal y, qreal height);
    // The picture of a pyramid level.
    static QString pyramidImageName(int level);
    // The information line: "brand • year • family" and, with a note,
    // " • note" in italics. Missing parts leave their place empty.
    static QString informationLine(const Brand* brand, qint64 year, const Family* family, const Note* note);
    // The family key of a grid button picture: the English name in lower
    // case without blanks; anything with "aromatic" is "aromatic".
    static QString familyKey(const Family& family);
    // The scent button's title key for a gender.
    static QString scentTitleKey(qint64 genderId);

    // The recommendation choice: by the fragrance's own gender when it is 1
    // or 2, unfiltered otherwise.
    static QList<RecommendationPtr> chooseRecommendations(RecommendationManager& recommendations,
                                                          const Fragrance& fragrance);

    // Views the tests and the driver reach by name as well.
    ScrollView* contentScrollView() const { return contentScrollView_; }
    QWidget* mainBottleView() const { return mainBottleView_; }
    QWidget* mainPyramidView() const { return mainPyramidView_; }
    ImageView* pyramidImageView() const { return pyramidImageView_; }
    TableView* pyramidTableView() const { return pyramidTableView_; }
    QLabel* thingsLabel() const { return thingsLabel_; }
    QLabel* similarLabel() const { return similarLabel_; }
    SimilarFragrancesGrid* similarGrid() const { return grid_; }

    // The page's content for paper: every pyramid level (or the accords),
    // the story, the picture and the suggestions, in the customer's language.
    FragrancePrintContent printContent() const;

    // Actions of the two panel switches.
    void showPyramid();
    void showBottle();
    // The level switch of a tap on the pyramid picture at `position`.
    void pyramidTapped(QPointF position);

    // What a tap on the grid's cell of `tag` opens (Tag).
    void cellTapped(int tag);
    void share() override;

    int numberOfRowsInSection(TableView& view, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView& view, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& view, const IndexPath& path) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void configureView() override;
    // Large text on or off: the grid and its title follow the scale.
    void applyTextScale(qreal scale) override;
    void viewWillAppear(Animated animated) override;

private:
    void firstAppearance();
    // The view tree: built new, or taken from the pool and found by name.
    void buildTree(QWidget* root);
    void adoptTree(ScrollView* scroll);
    int similarLabelHeight() const;
    void configurePyramid();
    void selectPyramidLevel(int level);
    // Fills the grid's cells from the records the first appearance looked up.
    void bindGrid();
    void openResults(const FragranceList& fragrances, const QString& title, const QString& headerImage,
                     const QString& headerTitle);
    // Grows both panels, never below their usual height, so a long name or
    // story never runs under the panel switch.
    void fitPanels();

    FragrancePtr fragrance_;
    BrandPtr brand_;
    NotePtr note_;
    FamilyPtr family_;
    StoryPtr story_;
    FragranceStylePtr fragranceStyle_;
    QList<RecommendationPtr> recommendations_;
    QList<PyramidFragranceLinkPtr> pyramidLinks_;
    int pyramidType_ = 1;
    QList<PyramidPtr> pyramids_;
    QList<AccordPtr> accords_;
    // The panels' usual height, which a long name or story grows.
    static constexpr int kPanelHeight = 560;
    bool viewHasLoaded_ = false;
    std::shared_ptr<DetailsViewPool> pool_;

    QPointer<ScrollView> contentScrollView_;
    QPointer<QWidget> mainBottleView_;
    QPointer<QWidget> mainPyramidView_;
    QPointer<ImageView> fragranceImageView_;
    QPointer<QLabel> fragranceNameLabel_;
    QPointer<QLabel> pyramidFragranceNameLabel_;
    QPointer<QLabel> thingsLabel_;
    QPointer<QLabel> pyramidThingsLabel_;
    QPointer<ImageView> genderImageView_;
    QPointer<ImageView> pyramidGenderImageView_;
    QPointer<QLabel> onlineLabel_;
    QPointer<QLabel> detailsLabel_;
    QPointer<ImageView> pyramidImageView_;
    QPointer<TableView> pyramidTableView_;
    QPointer<QLabel> similarLabel_;
    QPointer<SimilarFragrancesGrid> grid_;
    QPointer<QPushButton> viewPyramidButton_;
    QPointer<QPushButton> viewDescriptionButton_;
    // The share popover, the mail composer and the print panel.
    FragranceShareController* shareController_ = nullptr;
    // Opens the pyramid page (Routes::pyramid).
    QPointer<QPushButton> pyramidPageButton_;
};

}  // namespace kivo
