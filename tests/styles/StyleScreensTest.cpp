#include "platform/ui/ImageView.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/KivoStyleTitleCollectionViewCell.h"
#include "screenbase/Routes.h"
#include "store/FragranceManager.h"
#include "store/StyleManager.h"
#include "styles/KivoStyleCollectionViewCell.h"
#include "styles/KivoStyleFragrancesViewController.h"
#include "styles/KivoStyleViewController.h"
#include "tests/support/ScreenTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::RecordingScreen;

// Eight styles (the seventh has a French name, the ninth no picture);
// "Fresh" (4) lists five stocked fragrances and one that is not stocked,
// "Elegant" (3) none.
const char* kRows = R"SQL(
INSERT INTO style (id, name, fr_name) VALUES
  (1, 'Delicious', NULL), (2, 'Earthy', NULL), (3, 'Elegant', NULL), (4, 'Fresh', 'Frais'),
  (5, 'Fun & Fruity', NULL), (6, 'Romantic', NULL), (7, 'Sensual', 'Sensuel'), (8, 'Suave', NULL);
INSERT INTO brand (id, name) VALUES (1, 'Maison Lumière');
INSERT INTO fragrance (id, name, brand_id, gender_id, stocked, new) VALUES
  (1, 'Aqua', 1, 1, 1, 1), (2, 'Brise', 1, 2, 1, 0), (3, 'Cascade', 1, 3, 1, 0), (4, 'Dune', 1, 1, 1, 0),
  (5, 'Embrun', 1, 2, 1, 0), (6, 'Fjord', 1, 1, 0, 0);
INSERT INTO style_recommendation (style_id, fragrance_id, priority) VALUES
  (4, 3, 1), (4, 1, 2), (4, 2, 3), (4, 4, 4), (4, 5, 5), (4, 6, 6);
)SQL";

// A style's list that writes down, as it is handed its data and as it
// appears, how many records the day's log holds by then.
class WatchingList : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    // Must be set before the list is handed a style or appears, as both call it and an empty
    // std::function throws. The factory in SetUp sets it right after construction.
    std::function<int()> logSize;
    // Starts at -1, a size no log can have, so a later 0 proves both that the moment came and that
    // the log was still empty.
    int logSizeWhenHanded = -1;
    int logSizeWhenAppearing = -1;
    void setStyle(FragranceStylePtr value) override
    {
        RecordingScreen::setStyle(std::move(value));
        logSizeWhenHanded = logSize();
    }

protected:
    void viewWillAppear(Animated animated) override
    {
        RecordingScreen::viewWillAppear(animated);
        logSizeWhenAppearing = logSize();
    }
};

// A list that takes fragrances but is no style's list.
class PlainList : public KivoBaseViewController, public FragranceListReceiver {
public:
    using KivoBaseViewController::KivoBaseViewController;
    // Keeps what it is given, so a test can see that the list stayed empty.
    void setFragrances(const QList<FragrancePtr>& value) override { fragrances = value; }
    void setResultsTitle(const QString&) override {}
    QList<FragrancePtr> fragrances;
};

class StyleScreensTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the lines below use its services and storyboard.
        ScreenTest::SetUp();
        useCatalogue(QString::fromUtf8(kRows));
        services->registerScreen<KivoStyleViewController>(KivoStyleViewController::kIdentifier);
        // Ownership passes out with the returned pointer; `watching` only notes the newest list
        // and is overwritten by the next one made.
        storyboard->registerScreen(QStringLiteral("style_list"), [this] {
            auto screen = std::make_unique<WatchingList>(*services);
            screen->logSize = [this] { return int(logRecords().size()); };
            watching = screen.get();
            return std::unique_ptr<ViewController>(std::move(screen));
        });
        // The grid's own segue ends at the watching list, not at the real list screen. That one is
        // registered below under its own identifier, for openStyle.
        storyboard->registerSegue(Routes::styleFragrances.name(), QStringLiteral("style_list"));
        storyboard->registerScreen(QStringLiteral("plain_list"), [this] {
            auto screen = std::make_unique<PlainList>(*services);
            plain = screen.get();
            return std::unique_ptr<ViewController>(std::move(screen));
        });
        storyboard->registerSegue(QStringLiteral("other_segue"), QStringLiteral("plain_list"));
        services->registerScreen<KivoStyleFragrancesViewController>(KivoStyleFragrancesViewController::kIdentifier);
        addRecordingDestination(QStringLiteral("details"), Routes::fragranceDetails.name());
    }

    KivoStyleViewController* openStyles()
    {
        return show(storyboard->instantiate<KivoStyleViewController>(KivoStyleViewController::kIdentifier));
    }

    // Opens the real list screen with its style and fragrances set before it is shown. `styleId`
    // must be in the catalogue, since the style found is dereferenced. A test that wants another
    // language must set it before this call, because the style's name is read here.
    KivoStyleFragrancesViewController* openStyle(qint64 styleId)
    {
        auto screen =
            storyboard->instantiate<KivoStyleFragrancesViewController>(KivoStyleFragrancesViewController::kIdentifier);
        // As the style grid hands it: named in the current language.
        FragranceStylePtr style;
        for (const FragranceStylePtr& candidate : StyleManager().findAllStyles()) {
            if (candidate->styleId == styleId) {
                style = candidate;
            }
        }
        screen->setStyle(style);
        screen->setFragrances(FragranceManager().findFragrancesForFragranceStyle(*style, QStringLiteral("en")));
        return show(std::move(screen));
    }

    WatchingList* watching = nullptr;
    PlainList* plain = nullptr;
};

TEST_F(StyleScreensTest, EightStylesFillTheGridFourAcrossAndTwoDownWithTheirPicturesAndNames)
{
    KivoStyleViewController* screen = openStyles();
    EXPECT_EQ(tracker->screens().last(), QStringLiteral("Style"));
    CollectionView* grid = screen->collectionView();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 8);
    const QSize area = grid->viewport()->size();
    // With no height, the expected rows would collapse onto each other and the comparison below
    // would say little.
    ASSERT_GT(area.height(), 0);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QRectF rect = grid->rectForItem(IndexPath::forItem(i, 0));
        const int row = i / 4;
        // Dividing by 4.0 and 2.0 keeps fractions: in a view 1022 wide, a cell is 255.5 across.
        // Item 5 is in column 1 of row 1, so it starts at a quarter of the width and half of the
        // height.
        EXPECT_EQ(rect, QRectF((i % 4) * area.width() / 4.0, row * area.height() / 2.0, area.width() / 4.0,
                               area.height() / 2.0));
        auto* cell = qobject_cast<KivoStyleCollectionViewCell*>(grid->cellForItem(IndexPath::forItem(i, 0)));
        ASSERT_NE(cell, nullptr);
        auto* name = qobject_cast<QLabel*>(cell->viewWithTag(KivoStyleCollectionViewCell::kNameTag));
        auto* picture = qobject_cast<ImageView*>(cell->viewWithTag(KivoStyleCollectionViewCell::kImageTag));
        ASSERT_TRUE(name && picture);
        EXPECT_EQ(name->text(), screen->styles()[i]->name.toUpper());
        EXPECT_EQ(picture->imageName(), StyleManager::imageForStyle(*screen->styles()[i]));
    }
    // Exactly one screen: nothing to scroll.
    EXPECT_DOUBLE_EQ(grid->contentSize().height(), area.height());
}

TEST_F(StyleScreensTest, ChoosingAStyleHandsItsListThenLogsOnceTheListIsOpening)
{
    KivoStyleViewController* screen = openStyles();
    ASSERT_TRUE(screen->collectionView()->tapItem(IndexPath::forItem(3, 0)));
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(navigation->topViewController(), watching);
    ASSERT_TRUE(watching->style);
    EXPECT_EQ(watching->style->styleId, 4);
    // The order is that of the priorities, not of the ids. Fragrance 6 has the last priority but
    // is not stocked, so it is missing.
    EXPECT_EQ(test::fragranceIds(watching->fragrances), (QList<qint64>{3, 1, 2, 4, 5}));
    // The segue ran first: the log was empty while the list was handed its
    // data and appeared, and holds the choice afterwards.
    EXPECT_EQ(watching->logSizeWhenHanded, 0);
    EXPECT_EQ(watching->logSizeWhenAppearing, 0);
    EXPECT_EQ(logRecords(), (QList<std::pair<qint64, int>>{{4, 4}}));
}

TEST_F(StyleScreensTest, OnlyAStylesListIsFilledAndExploreItemsHandNoStaleStyle)
{
    writeConfig({{"explore_items",
                  QVariantList{QVariantMap{{"title", "All"}, {"query", "select f.* from fragrance f where f.new = 1"}}}}});
    KivoStyleViewController* screen = openStyles();
    ASSERT_TRUE(screen->collectionView()->tapItem(IndexPath::forItem(3, 0)));
    navigation->popViewController(Animated::No);
    navigation->finishAnimations();
    // The earlier choice is still remembered after going back; without it, the checks below could
    // not show that it is not passed on.
    ASSERT_TRUE(screen->selectedStyle());

    // Another kind of destination gets nothing from the style screen.
    screen->performSegue(QStringLiteral("other_segue"), screen);
    // The screen was made, so the empty list below means that nothing was handed over, not that
    // the segue failed to run.
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->fragrances.isEmpty());
    navigation->popViewController(Animated::No);
    navigation->finishAnimations();

    // An explore item hands its own fragrances and no style.
    watching = nullptr;
    QPushButton item;
    // The tag is the item's index in the configured list, which holds one item: 0 picks it, and 1,
    // used further down, is the first index past the end.
    KivoBaseViewController::setTag(&item, 0);
    screen->exploreItemTapped(&item);
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(watching->style, nullptr);
    // A null style alone could also mean that setStyle was never called; this shows that it was
    // called, with null.
    EXPECT_TRUE(watching->handed.contains(QStringLiteral("style")));
    // Only Aqua has `new` set to 1, so the item's query finds just that row.
    EXPECT_EQ(test::fragranceIds(watching->fragrances), (QList<qint64>{1}));
    EXPECT_EQ(screen->currentStyle(), 0);
    navigation->popViewController(Animated::No);
    navigation->finishAnimations();

    // An index past the list does nothing.
    watching = nullptr;
    KivoBaseViewController::setTag(&item, 1);
    screen->exploreItemTapped(&item);
    // Cleared before the tap, so still being null shows that no list was made at all.
    EXPECT_EQ(watching, nullptr);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->currentStyle(), 0);
}

TEST_F(StyleScreensTest, AStylesListShowsItsHeaderAndRowsOfFourAndOpensOnlyTiles)
{
    // Set before the screen opens, so the style arrives as "Frais" from its French column. The
    // table then turns that into "Fraîcheur", and the header shows it in capitals: both steps are
    // needed for the text expected below.
    LanguageUtil::setProcessLanguage(QStringLiteral("fr"));
    writeTable("fr", {{"Frais", "Fraîcheur"}});
    KivoStyleFragrancesViewController* screen = openStyle(4);
    EXPECT_EQ(tracker->screens().last(), QStringLiteral("Style"));
    CollectionView* grid = screen->fragrancesCollectionView();
    ASSERT_EQ(grid->numberOfSections(), 2);
    ASSERT_EQ(grid->numberOfItemsInSection(1), 5);
    const qreal width = grid->viewport()->width();
    EXPECT_EQ(grid->rectForItem(IndexPath::forItem(0, 0)), QRectF(0, 0, width, 184));
    for (int i = 0; i < 5; ++i) {
        const int row = i / 4;
        // Rows start below the header's 184. The fifth tile, item 4, wraps to row 1 and sits at x
        // 0, y 184 + 350 = 534.
        EXPECT_EQ(grid->rectForItem(IndexPath::forItem(i, 1)),
                  QRectF((i % 4) * width / 4, 184 + row * 350, width / 4, 350))
            << i;
    }
    auto* header = qobject_cast<KivoStyleTitleCollectionViewCell*>(grid->cellForItem(IndexPath::forItem(0, 0)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->styleTitle()->text(), QStringLiteral("FRAÎCHEUR"));
    EXPECT_EQ(header->titleImage(), StyleManager::headerImageForStyle(*screen->fragranceStyle()));
    auto* tile = qobject_cast<KivoNewFragranceCollectionViewCell*>(grid->cellForItem(IndexPath::forItem(1, 1)));
    ASSERT_NE(tile, nullptr);
    // The second tile holds fragrance 1, as the list runs 3, 1, 2, 4, 5.
    EXPECT_EQ(tile->fragrance()->fragranceId, 1);
    ASSERT_TRUE(tile->brand());
    EXPECT_EQ(tile->brand()->brandName, QStringLiteral("Maison Lumière"));

    // The header opens nothing; a tile opens its details.
    EXPECT_FALSE(grid->tapItem(IndexPath::forItem(0, 0)) && lastDestination != nullptr);
    // The check above lets the tap be accepted as long as no destination came of it; this one
    // confirms that the list is still on top.
    EXPECT_EQ(navigation->topViewController(), screen);
    ASSERT_TRUE(grid->tapItem(IndexPath::forItem(4, 1)));
    ASSERT_NE(lastDestination, nullptr);
    EXPECT_EQ(navigation->topViewController(), lastDestination);
    ASSERT_TRUE(lastDestination->fragrance);
    EXPECT_EQ(lastDestination->fragrance->fragranceId, 5);
}

TEST_F(StyleScreensTest, AnUntranslatedStyleShowsAsStoredAndAnEmptyStyleOnlyItsHeader)
{
    KivoStyleFragrancesViewController* screen = openStyle(3);
    CollectionView* grid = screen->fragrancesCollectionView();
    EXPECT_EQ(grid->numberOfItemsInSection(0), 1);
    // A style without recommendations has an empty tile section, while the header's section keeps
    // its one item.
    EXPECT_EQ(grid->numberOfItemsInSection(1), 0);
    auto* header = qobject_cast<KivoStyleTitleCollectionViewCell*>(grid->cellForItem(IndexPath::forItem(0, 0)));
    ASSERT_NE(header, nullptr);
    // No translation is written for this test, so the stored name appears, changed only to
    // capitals.
    EXPECT_EQ(header->styleTitle()->text(), QStringLiteral("ELEGANT"));
}

}  // namespace
}  // namespace kivo
