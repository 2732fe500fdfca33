/*
 * Drives the not-stocked page with real mouse clicks over a small catalogue, and tests the
 * out-of-stock panel on its own. The page tests share one fixture: it loads the rows, the English
 * texts and the destination screens, and open() then looks a fragrance up and shows the page for
 * it. Results are read back from the page's accessors, from lastDestination when a click opens
 * another screen, and from the tracker and the log. The panel test needs no catalogue: it puts the
 * panel in a plain widget and has an owner object write down the signals in the order they come.
 */
#include "platform/ui/NavigationItem.h"
#include "presentation/KivoNotStockedViewController.h"
#include "presentation/KivoOutOfStockView.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "store/FragranceManager.h"
#include "tests/support/ScreenTestSupport.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::RecordingScreen;

// Fragrances not stocked with 2, 3, 4 and 6 recommendations of their own
// gender (ids 10, 20, 30, 40, all female), one of the shared gender whose
// recommendations are of both genders (50), and the recommended fragrances
// 101 to 106 (105 not stocked itself). Family 5 "Floral" lists 101 and 102.
const char* kRows = R"SQL(
INSERT INTO brand (id, name) VALUES (1, 'Maison Lumière');
INSERT INTO family (id, name) VALUES (5, 'Floral');
INSERT INTO fragrance (id, name, brand_id, gender_id, family_id, stocked) VALUES
  (10, 'Two Left', 1, 1, 5, 0), (20, 'Three Left', 1, 1, 5, 0), (30, 'Four Left', 1, 1, 5, 0),
  (40, 'Six Left', 1, 1, 5, 0), (50, 'Shared Scent', 1, 3, 99, 0),
  (101, 'Iris Blanc', 1, 1, 5, 1), (102, 'Jasmin Clair', 1, 1, 5, 1), (103, 'Lilas', 1, 1, 5, 1),
  (104, 'Mimosa', 1, 1, 5, 1), (105, 'Néroli', 1, 1, 5, 0), (106, 'Orchidée', 1, 1, 5, 1);
INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id, line, priority, gender) VALUES
  (10, 101, 1, 1, 1), (10, 102, 1, 2, 1), (10, 103, 1, 3, 2),
  (20, 101, 1, 1, 1), (20, 102, 1, 2, 1), (20, 103, 1, 3, 1),
  (30, 101, 1, 1, 1), (30, 102, 1, 2, 1), (30, 103, 1, 3, 1), (30, 104, 1, 4, 1),
  (40, 101, 1, 1, 1), (40, 102, 1, 2, 1), (40, 103, 1, 3, 1), (40, 104, 1, 4, 1), (40, 105, 1, 5, 1),
  (40, 106, 1, 6, 1),
  (50, 101, 1, 1, 1), (50, 102, 1, 2, 2), (50, 103, 1, 3, 2), (50, 104, 1, 4, 1);
INSERT INTO family_recommendation (family_id, fragrance_id, priority) VALUES (5, 102, 1), (5, 101, 2);
)SQL";

class NotStockedTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the lines below use the services and the
        // storyboard inherited from it.
        ScreenTest::SetUp();
        useCatalogue(QString::fromUtf8(kRows));
        writeTable("en", {{"not_stocked.based_on", "Based on %@"},
                          {"not_stocked.new_match", "SHOW ME OTHERS"},
                          {"results.scent.title", "%@ fragrances"}});
        services->registerScreen<KivoNotStockedViewController>(KivoNotStockedViewController::kIdentifier);
        addRecordingDestination(QStringLiteral("family_list"), {});
        storyboard->registerSegue(QStringLiteral("KivoNotStockedViewController"),
                                  KivoNotStockedViewController::kFamilySegue, QStringLiteral("family_list"));
        // Tiles open the details page through the services' storyboard.
        storyboard->registerScreen(QStringLiteral("fragrance_detail_view"), [this] {
            auto screen = std::make_unique<RecordingScreen>(*services);
            // The pointer is taken before the move gives the screen away. It does not own the
            // screen, so it may be used only while the screen lives.
            lastDestination = screen.get();
            return std::unique_ptr<ViewController>(std::move(screen));
        });
    }

    // The fragrance is set before show(), so the page has it by the time it comes up. Ownership
    // goes to show(), and the pointer returned is only for looking at the page.
    KivoNotStockedViewController* open(qint64 fragranceId)
    {
        auto screen = storyboard->instantiate<KivoNotStockedViewController>(KivoNotStockedViewController::kIdentifier);
        screen->setFragrance(FragranceManager().findFragrance(fragranceId, QStringLiteral("en")));
        return show(std::move(screen));
    }

    // The fragrance ids the tiles on show stand for, in tag order, checking
    // the tags on the way.
    static QList<qint64> tileIds(KivoNotStockedViewController* screen)
    {
        QList<qint64> ids;
        int tag = 0;
        for (QPushButton* tile : screen->recommendationCells()) {
            // Tags count from 1, so the tag is raised before the comparison: the first tile must
            // carry 1, the fourth 4.
            EXPECT_EQ(KivoBaseViewController::tagOf(tile), ++tag);
            EXPECT_TRUE(tile->isVisibleTo(screen->view()));
            auto* cell = tile->findChild<KivoNewFragranceCollectionViewCell*>();
            // A tile without a cell, or a cell without a fragrance, gives -1. The list keeps one
            // entry for each tile, and the comparison in the test fails instead of a null pointer
            // being followed.
            ids << (cell != nullptr && cell->fragrance() ? cell->fragrance()->fragranceId : -1);
        }
        return ids;
    }
};

// The order differs from draw to draw, so no single draw can be compared with a fixed list. Each
// draw is checked for what must hold every time, and what only shows over several draws is
// gathered and checked after the loop.
TEST_F(NotStockedTest, EveryDrawShowsUpToFourTilesOfTheFragrancesOwnRecommendations)
{
    struct Case {
        const char* name;
        qint64 fragrance;
        int tiles;
        // The whole pool the tiles are drawn from, after filtering, where `tiles` is how many of
        // it are on show. Fragrance 10 has three rows, but the one for 103 is of gender 2 and
        // drops out, leaving 101 and 102.
        QSet<qint64> recommended;
    };
    const Case cases[] = {
        {"two: both", 10, 2, {101, 102}},
        {"three: three tiles, nothing past the list", 20, 3, {101, 102, 103}},
        {"four: the same four", 30, 4, {101, 102, 103, 104}},
        {"six, one not stocked: four of the five stocked", 40, 4, {101, 102, 103, 104, 106}},
        {"shared gender: unfiltered", 50, 4, {101, 102, 103, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KivoNotStockedViewController* screen = open(c.fragrance);
        QSet<qint64> seen;
        QSet<QList<qint64>> orders;
        for (int draw = 0; draw < 12; ++draw) {
            // Draw 0 is the set the page opens with; the other eleven each come from a click on
            // the match button.
            if (draw > 0) {
                QTest::mouseClick(screen->matchButton(), Qt::LeftButton);
            }
            QSet<qint64> drawn;
            for (const RecommendationPtr& r : screen->recommendations()) {
                drawn.insert(r->recommendationFragranceId);
            }
            // The list behind the page holds the whole pool on every draw, even when only four of
            // it have a tile. It is compared as a set because its order changes.
            EXPECT_EQ(drawn, c.recommended);
            const QList<qint64> ids = tileIds(screen);
            // This must stop the test on a mismatch, because the loop below uses the tile index in
            // the recommendations list.
            ASSERT_EQ(ids.size(), c.tiles);
            EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());  // no repeats
            for (int i = 0; i < ids.size(); ++i) {
                // Tile i stands for entry i of the list, so the tiles are the front of the
                // reordered list. A tap can therefore find its fragrance from the tag alone.
                EXPECT_EQ(ids[i], screen->recommendations()[i]->recommendationFragranceId);
            }
            seen.unite(QSet<qint64>(ids.begin(), ids.end()));
            orders.insert(ids);
            // Side by side at the bottom, each a quarter of the view less a point.
            const QList<QPushButton*> tiles = screen->recommendationCells();
            for (int i = 0; i < tiles.size(); ++i) {
                const QRect frame(tiles[i]->mapTo(screen->view(), QPoint(0, 0)), tiles[i]->size());
                // The width follows from a view 1024 points wide: 1024 / 4 - 1 = 255.
                EXPECT_EQ(frame.size(), QSize(255, KivoNotStockedViewController::kTileHeight));
                // QRect::bottom() is top + height - 1, so a tile flush with the lower edge ends at
                // the view's height less 1.
                EXPECT_EQ(frame.bottom(), screen->view()->height() - 1);
                if (i > 0) {
                    // The step equals the tile width, so the tiles touch, and four of them cover
                    // 1020 points.
                    EXPECT_EQ(frame.left(), tiles[i - 1]->mapTo(screen->view(), QPoint(0, 0)).x() + 255);
                }
            }
        }
        if (c.tiles == 4 && c.recommended.size() == 4) {
            EXPECT_EQ(seen, c.recommended);
        }
        if (c.recommended.size() > 4) {
            // Each draw leaves out one of the five. Were the draws even, all twelve would leave
            // out the same one about once in 49 million runs (5 to the power 11).
            EXPECT_GT(seen.size(), 4);  // later draws bring in the others
        }
        // Two tiles have only two orders, and twelve even draws would all agree once in 2048 runs,
        // too often for a steady test. Three tiles have six orders, which makes it about once in
        // 363 million.
        if (c.tiles > 2) {
            EXPECT_GT(orders.size(), 1);  // the order changes between draws
        }
    }
}

TEST_F(NotStockedTest, TheBasedOnLineNamesTheFragranceInEveryFormOfTheText)
{
    // "[Fragrance] by [Brand]" is replaced as a whole, so the brand goes with it. Both kinds of
    // placeholder may stand in one text, and a text with neither is shown as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"Based on %@", "Based on Rose"},
        {"Sélection inspirée de [Fragrance] by [Brand]", "Sélection inspirée de Rose"},
        {"[Fragrance] by [Brand], %@ again", "Rose, Rose again"},
        {"Our alternatives", "Our alternatives"},
    };
    for (const auto& [format, shown] : cases) {
        EXPECT_EQ(KivoNotStockedViewController::basedOnText(QString::fromUtf8(format), QStringLiteral("Rose")),
                  QString::fromUtf8(shown))
            << format;
    }
    KivoNotStockedViewController* screen = open(30);
    EXPECT_EQ(screen->basedOnLabel()->text(), QStringLiteral("Based on Four Left"));
    EXPECT_EQ(screen->basedOnLabel()->textFormat(), Qt::PlainText);  // a fragrance's name, never markup
    EXPECT_EQ(screen->matchButton()->text(), QStringLiteral("SHOW ME OTHERS"));
}

TEST_F(NotStockedTest, ATileOpensItsDetailsPageAndComingBackKeepsTheSetAndReportsAgain)
{
    KivoNotStockedViewController* screen = open(40);
    EXPECT_EQ(screen->shareButtonItem(), nullptr);
    EXPECT_EQ(tracker->screens().last(), QStringLiteral("Not Stocked"));
    ASSERT_EQ(tracker->events().size(), 1);
    EXPECT_EQ(tracker->events()[0].category, QStringLiteral("ui_action"));
    EXPECT_EQ(tracker->events()[0].action, QStringLiteral("out_of_stock"));
    EXPECT_EQ(tracker->events()[0].label, QStringLiteral("Six Left"));

    // The suggestion may itself be out of stock: it still opens its details.
    int tag = 0;
    for (int i = 0; i < 4; ++i) {
        if (screen->recommendations()[i]->recommendationFragranceId == 105) {
            tag = i + 1;
        }
    }
    if (tag == 0) {
        tag = 1;
    }
    // Read before the click, so the details page is compared with what the tile stood for when it
    // was tapped.
    const qint64 expected = screen->recommendations()[tag - 1]->recommendationFragranceId;
    const QList<qint64> before = tileIds(screen);
    QTest::mouseClick(screen->recommendationCells()[tag - 1], Qt::LeftButton);
    ASSERT_NE(lastDestination, nullptr);
    EXPECT_EQ(navigation->topViewController(), lastDestination);
    ASSERT_TRUE(lastDestination->fragrance);
    EXPECT_EQ(lastDestination->fragrance->fragranceId, expected);
    EXPECT_EQ(logRecords(), (QList<std::pair<qint64, int>>{{expected, 5}}));

    navigation->popViewController(Animated::No);
    navigation->finishAnimations();
    // The same ids in the same order: coming back does not draw again, though it does send a
    // second event.
    EXPECT_EQ(tileIds(screen), before);
    EXPECT_EQ(tracker->events().size(), 2);

    // Tags outside the tiles do nothing.
    lastDestination = nullptr;
    QPushButton stray;
    // The four tiles carry tags 1 to 4, so 5 is the first value past them. The button is not part
    // of the page, which is why the handler is called directly.
    KivoBaseViewController::setTag(&stray, 5);
    screen->buttonTapped(&stray);
    EXPECT_EQ(lastDestination, nullptr);
}

TEST_F(NotStockedTest, TheFamilyButtonOpensTheFamilysStockedFragrances)
{
    KivoNotStockedViewController* screen = open(30);
    ASSERT_TRUE(screen->family());
    ASSERT_TRUE(screen->familyButton()->isVisibleTo(screen->view()));
    EXPECT_EQ(screen->familyButton()->text(), QStringLiteral("Floral fragrances"));
    QTest::mouseClick(screen->familyButton(), Qt::LeftButton);
    ASSERT_NE(lastDestination, nullptr);
    EXPECT_EQ(lastDestination->storyboardIdentifier(), QStringLiteral("family_list"));
    // The order follows the priority column of family_recommendation, where 102 comes first, and
    // not the ids.
    EXPECT_EQ(test::fragranceIds(lastDestination->fragrances), (QList<qint64>{102, 101}));
    EXPECT_EQ(lastDestination->title, QStringLiteral("Floral fragrances"));

    // A fragrance whose family the catalogue lacks offers no such button.
    KivoNotStockedViewController* orphan = open(50);
    // Fragrance 50 names family 99, which has no row.
    EXPECT_FALSE(orphan->family());
    EXPECT_FALSE(orphan->familyButton()->isVisibleTo(orphan->view()));
}

// An owner that writes down the panel's calls; it takes the optional ones
// (searching again, being told of the close) only when asked to.
struct PanelOwner {
    // The lambdas capture this owner and the connections last as long as the panel, so the owner
    // must stay in place and alive while the panel can still send signals.
    PanelOwner(KivoOutOfStockView* panel, bool optional)
    {
        QObject::connect(panel, &KivoOutOfStockView::viewSimilar, [this](const FragrancePtr& fragrance) {
            calls << QStringLiteral("viewSimilar:") + fragrance->name;
        });
        if (optional) {
            panel->setSearchAgain(SearchAgain::Offered);
            QObject::connect(panel, &KivoOutOfStockView::searchAgain,
                             [this] { calls << QStringLiteral("searchAgain"); });
            QObject::connect(panel, &KivoOutOfStockView::dismissAlert,
                             [this] { calls << QStringLiteral("dismissAlert"); });
        }
    }
    QStringList calls;
};

TEST(OutOfStockViewTest, PanelLayoutButtonsAndCallbacksFollowItsOwner)
{
    auto fragrance = std::make_shared<Fragrance>();
    fragrance->name = QStringLiteral("Rose Absolue");
    for (bool optional : {false, true}) {
        SCOPED_TRACE(optional ? "owner with the optional calls" : "owner with viewSimilar only");
        QWidget host;
        host.resize(1024, 768);
        // A QPointer turns null when the panel is destroyed, which lets the test see the panel go
        // without touching freed memory.
        QPointer<KivoOutOfStockView> panel = new KivoOutOfStockView(&host);
        panel->setGeometry(host.rect());
        panel->setFragrance(fragrance);
        PanelOwner owner(panel, optional);
        host.show();

        // Centred with whole-number division: (1024 - 553) / 2 is 235 and (768 - 354) / 2 is 207.
        EXPECT_EQ(panel->box()->geometry(), QRect((1024 - 553) / 2, (768 - 354) / 2, 553, 354));
        // The headline sits 10 points inside the box, not offset again by
        // the box's own place.
        EXPECT_EQ(panel->headlineLabel()->pos(), QPoint(10, 7));
        EXPECT_EQ(panel->headlineLabel()->text(), QStringLiteral("Oops!"));
        EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Sorry we don't stock\nRose Absolue"));
        EXPECT_EQ(panel->messageLabel()->geometry(), QRect(37, 77, 468, 110));
        EXPECT_EQ(panel->closeButton()->geometry(), QRect(511, 7, 31, 31));
        if (optional) {
            EXPECT_EQ(panel->viewSimilarButton()->geometry(), QRect(30, 280, 214, 49));
            ASSERT_NE(panel->searchAgainButton(), nullptr);
            EXPECT_EQ(panel->searchAgainButton()->geometry(), QRect(300, 280, 214, 49));
            QTest::mouseClick(panel->searchAgainButton(), Qt::LeftButton);
        } else {
            // Alone, the button is centred in the box: (553 - 214) / 2 = 169. With a second button
            // it moves left to 30 to make room.
            EXPECT_EQ(panel->viewSimilarButton()->geometry(), QRect(169, 280, 214, 49));
            EXPECT_EQ(panel->searchAgainButton(), nullptr);
        }
        // The close button is clicked after this one, so asking for similar fragrances must leave
        // the panel standing.
        QTest::mouseClick(panel->viewSimilarButton(), Qt::LeftButton);
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        // The calls appear in the order of the clicks. The owner without the optional calls has
        // nothing connected to the close, so that click leaves no entry.
        EXPECT_EQ(owner.calls, optional ? QStringList({"searchAgain", "viewSimilar:Rose Absolue", "dismissAlert"})
                                        : QStringList({"viewSimilar:Rose Absolue"}));
        // Closing takes the panel away.
        EXPECT_TRUE(panel.isNull() || panel->parentWidget() != &host);
        // No event loop runs here, so a deletion put off with deleteLater() would stay pending;
        // this delivers it at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(panel.isNull());
    }
}

}  // namespace
}  // namespace kivo
