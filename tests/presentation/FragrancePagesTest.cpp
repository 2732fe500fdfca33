// The results grid and the details page with its similar-fragrances grid, on
// a small fixture catalogue, driven as a customer would through the kiosk's
// own navigation stack.
#include "shell/KivoAppDelegate.h"
#include "platform/core/AnalyticsTracker.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/PlainTableViewCell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoNotStockedViewController.h"
#include "presentation/SimilarFragrancesGrid.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/KivoStyleTitleCollectionViewCell.h"
#include "search/KivoFragrancesResultsViewController.h"
#include "search/KivoIngredientSearchHeaderCollectionViewCell.h"
#include "store/FragranceManager.h"
#include "store/StyleManager.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/ScreenTestSupport.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace kivo {
namespace {

// Fragrance 1 "Rose Absolue": female, soft floral, note Rose, a story, notes
// shown (top Bergamot, middle Jasmine, bottom Musk, and a link to a missing
// note), style Romantic, twelve recommendations of gender 1 and one of
// gender 2. Fragrance 2 "Cedar Noir": male, an aromatic family, no note, no
// story, accords (Woody, Spicy and a missing one), three recommendations.
// Fragrance 3 "<b>Citrus</b>": shared, brand and family missing, a year of
// eleven digits (shown whole), no recommendations. Fragrance 4: not stocked.
// Fragrance 6: every column but its id NULL.
const char* kPagesCatalogue = R"SQL(
INSERT INTO brand (id, name) VALUES (10, 'Maison <i>Lumière</i>'), (11, 'Atelier Nord');
INSERT INTO family (id, name, fr_name) VALUES (0, 'Water', 'Eau'), (2, 'Soft Floral', 'Floral doux'), (11, 'Aromatic Fougere', 'Aromatique');
INSERT INTO note (id, name, fr_name) VALUES (5, 'Rose', 'Rose FR');
INSERT INTO story (id, story, fr_story) VALUES (7, 'A garden at dawn.', 'Un jardin.'),
  (8, replace(hex(zeroblob(600)), '00', 'Petals and rain. '), NULL);
INSERT INTO fragrance (id, name, brand_id, gender_id, family_id, note_id, story_id, year, show_notes, stocked, new, online_only, large_image)
  VALUES (1, 'Rose Absolue', 10, 1, 2, 5, 7, 2019, 1, 1, 1, 1, 'rose.jpg'),
         (2, 'Cedar Noir', 11, 2, 11, 99, 0, 2001, 0, 1, 0, 0, 'cedar.jpg'),
         (3, '<b>Citrus</b>', 77, 3, 55, 0, 0, 12345678901, 1, 1, 0, 0, 'citrus.jpg'),
         (4, 'Lost Amber', 11, 1, 2, 0, 0, 1999, 1, 0, 0, 0, 'amber.jpg'),
         (5, 'Eau de Parfum Intense Extraordinaire des Jardins Suspendus de Babylone', 11, 1, 2, 0, 8, 2000, 1, 1, 0, 0, 'long.jpg');
INSERT INTO fragrance (id) VALUES (6);
INSERT INTO fragrance (id, name, brand_id, gender_id, family_id, year, show_notes, stocked)
  VALUES (20, 'Rec 20', 11, 1, 2, 2000, 1, 1), (21, 'Rec 21', 11, 1, 2, 2000, 1, 1),
         (22, 'Rec 22', 11, 1, 2, 2000, 1, 1), (23, 'Rec 23', 11, 1, 2, 2000, 1, 1),
         (24, 'Rec 24', 11, 1, 2, 2000, 1, 1), (25, 'Rec 25', 11, 1, 2, 2000, 1, 1),
         (26, 'Rec 26', 11, 1, 2, 2000, 1, 1), (27, 'Rec 27', 11, 1, 2, 2000, 1, 1),
         (28, 'Rec 28', 11, 1, 2, 2000, 1, 1), (29, 'Rec 29', 11, 1, 2, 2000, 1, 1),
         (30, 'Rec 30', 11, 1, 2, 2000, 1, 1), (31, 'Rec 31', 11, 1, 2, 2000, 1, 1),
         (40, 'His 40', 11, 2, 11, 2000, 1, 1), (41, 'His 41', 11, 2, 11, 2000, 1, 1);
INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id, line, priority, gender)
  VALUES (1, 20, 1, 1, 1), (1, 21, 1, 2, 1), (1, 22, 1, 3, 1), (1, 23, 1, 4, 1), (1, 24, 2, 1, 1), (1, 25, 2, 2, 1),
         (1, 26, 2, 3, 1), (1, 27, 2, 4, 1), (1, 28, 3, 1, 1), (1, 29, 3, 2, 1), (1, 30, 3, 3, 1), (1, 31, 3, 4, 1),
         (1, 40, 4, 1, 2),
         (2, 40, 1, 1, 2), (2, 41, 1, 2, 2), (2, 20, 1, 3, 2), (2, 21, 2, 1, 1),
         (41, 20, 1, 1, 2);
INSERT INTO note_consolidated (id, name) VALUES (300, 'Bergamot'), (301, 'Jasmine'), (302, 'Musk');
INSERT INTO pyramid (id, name, note_consolidated_id) VALUES (100, 'Bergamot', 300), (101, 'Jasmine', 301), (102, 'Musk', 302);
INSERT INTO pyramid_fragrance_link (pyramid_id, pyramid_type_id, fragrance_id)
  VALUES (100, 1, 1), (999, 1, 1), (101, 2, 1), (102, 3, 1), (101, 2, 20);
INSERT INTO accord (id, name) VALUES (200, 'Woody'), (201, 'Spicy');
INSERT INTO accord_fragrance_link (fragrance_id, accord_id, accord_type_id) VALUES (2, 200, 1), (2, 299, 1), (2, 201, 1), (41, 200, 1);
INSERT INTO family_recommendation (family_id, fragrance_id, priority) VALUES (2, 1, 1), (2, 4, 2), (2, 20, 3);
INSERT INTO style (id, name) VALUES (3, 'Romantic');
INSERT INTO style_recommendation (style_id, fragrance_id, priority) VALUES (3, 1, 1), (3, 20, 2);
INSERT INTO data_update (id, last_update) VALUES (1, 1766266540);
INSERT INTO client_profile (id, name, createdon) VALUES (1, 'Demo', '2026-12-01 09:30');
)SQL";

// Gives each test a freshly launched kiosk on the catalogue above, plus helpers that push pages
// onto its navigation stack. The helpers hand back raw pointers to pages the stack has taken over,
// so such a pointer must not be used once its page has been popped.
class FragrancePages : public test::ShellEnvironment {
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything is written, and launch() comes last so that
        // the catalogue and the English strings are already in place when the app starts.
        ShellEnvironment::SetUp();
        writeBundleCatalogue(QString::fromUtf8(kPagesCatalogue));
        // These texts are what the tests compare titles and captions with. A %@ stands for the
        // name filled in at run time: "Fragrances by %@" with brand 10 becomes "Fragrances by
        // Maison <i>Lumière</i>". A changed text here must be changed in the expectations too.
        writeTable("en", {{"all.back", "Back"},
                          {"results.brand.title", "Fragrances by %@"},
                          {"results.scent.title", "%@ fragrances"},
                          {"explore.soft_floral.title", "Soft Floral"},
                          {"fragrance.new_fragrance", "New"},
                          {"fragrance.online_only", "Online only"},
                          {"fragrance.similar_fragrances", "YOU MAY ALSO LIKE"},
                          {"fragrance.sex.feminine.button_scent", "Her scents"},
                          {"fragrance.sex.masculine.button_scent", "His scents"},
                          {"fragrance.sex.shared.button_scent", "Shared scents"}});
        navigation_ = launch();
    }

    // Looks the row up again on each call, through a manager of its own. The lookup does not
    // filter by stock: fragrance 4 is found as well, which the not-stocked test depends on.
    FragrancePtr fragrance(qint64 id) { return FragranceManager().findFragrance(id, "en"); }

    // Opens the details page of a fragrance as the product-code link would.
    KivoFragranceDetailsViewController* openDetails(FragrancePtr fragrance)
    {
        auto details =
            services().storyboard().instantiate<KivoFragranceDetailsViewController>("fragrance_detail_view");
        // Set before the push, so that the page has its fragrance by the time it is shown. A null
        // pointer is accepted and gives the empty page that the last test looks at.
        details->setFragrance(std::move(fragrance));
        // The raw pointer has to be taken before the move on the next line, which hands the page
        // to the navigation stack and leaves the local pointer without it.
        KivoFragranceDetailsViewController* screen = details.get();
        navigation_->pushViewController(std::move(details), Animated::No);
        // Lets queued events run, so that callers find the page as it stands after opening and
        // need no event handling of their own first.
        processEvents(0);
        return screen;
    }

    KivoFragrancesResultsViewController* openResults(const QList<FragrancePtr>& fragrances, const QString& image,
                                                     const QString& title, NoteConsolidatedPtr note)
    {
        auto results =
            services().storyboard().instantiate<KivoFragrancesResultsViewController>("results_view");
        // The list, image, title and note are all given before the push, because image and note
        // decide whether the grid has a header section at all and which kind it is.
        results->setFragrances(fragrances);
        results->setHeaderImage(image);
        results->setHeaderTitle(title);
        results->setNote(std::move(note));
        KivoFragrancesResultsViewController* screen = results.get();
        navigation_->pushViewController(std::move(results), Animated::No);
        processEvents(0);
        return screen;
    }

    template <typename T>
    T* top() const
    {
        // Yields null when the top page is of another type, so a test that asserts on the result
        // checks both that a page opened and that it is the right kind.
        return dynamic_cast<T*>(navigation_->topViewController());
    }

    // The grid's cell called `name`, -1 when the grid has none.
    static int gridCell(KivoFragranceDetailsViewController* page, const QString& name)
    {
        return page->similarGrid()->indexOf(name);
    }
    // Where that cell lies on the page's content.
    static QRect cellFrame(KivoFragranceDetailsViewController* page, const QString& name)
    {
        // cellRect() answers in the grid's own coordinates. Shifting by the grid's position gives
        // the coordinates of its parent, where the frame can be compared with the geometry of the
        // title label.
        SimilarFragrancesGrid* grid = page->similarGrid();
        return grid->cellRect(grid->indexOf(name)).translated(grid->pos());
    }
    // Counts instead of looking up an index, because several cells can share one identifier: each
    // unfilled place is called "emptyCell".
    static int cellsNamed(KivoFragranceDetailsViewController* page, const QString& name)
    {
        const QList<SimilarFragrancesGrid::Cell>& cells = page->similarGrid()->cells();
        return static_cast<int>(std::count_if(cells.begin(), cells.end(),
                                              [&](const auto& cell) { return cell.identifier == name; }));
    }
    // A finger's tap on the middle of a cell.
    static void tapCell(KivoFragranceDetailsViewController* page, const QString& name)
    {
        // The click goes to the grid widget itself at a point inside the cell, so the grid's own
        // hit testing decides what was tapped. The name must belong to a cell the grid holds, or
        // there is no sensible rectangle to aim at.
        SimilarFragrancesGrid* grid = page->similarGrid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(grid->indexOf(name)).center());
    }

    // Set by SetUp() from launch(). The helpers push onto this stack and the tests pop from it.
    NavigationController* navigation_ = nullptr;
};

// Walks the four combinations of header image and note. Without either there is one section
// holding the tiles; with one of them a header takes section 0 and the tiles move to section 1.
// When both are given the image wins, as the "both" row shows.
TEST_F(FragrancePages, ResultsHeaderFollowsWhatTheOpenerGave)
{
    // Built by hand, since the header needs a name and no row of the catalogue. "Vanilla" is in
    // mixed case on purpose for the check further down, which expects the header to show it in
    // capitals.
    auto note = std::make_shared<NoteConsolidated>();
    note->name = "Vanilla";
    const QList<FragrancePtr> list{fragrance(1), fragrance(2)};
    const struct {
        const char* name;
        QString image;
        NoteConsolidatedPtr note;
        int sections;
        const char* headerClass;  // null: no header
    } cases[] = {
        {"none", {}, nullptr, 1, nullptr},
        {"note", {}, note, 2, "kivo::KivoIngredientSearchHeaderCollectionViewCell"},
        {"picture", "header_floral", nullptr, 2, "kivo::KivoStyleTitleCollectionViewCell"},
        {"both", "header_floral", note, 2, "kivo::KivoStyleTitleCollectionViewCell"},
    };
    // One stack serves all four cases: each pass pushes a results page and pops it at the end, so
    // the next pass starts from the same place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KivoFragrancesResultsViewController* results = openResults(list, c.image, "Floral", c.note);
        CollectionView* grid = results->fragrancesCollectionView();
        EXPECT_EQ(results->numberOfSectionsInCollectionView(*grid), c.sections);
        // The tiles are in the last section: 1 - 1 = 0 without a header, 2 - 1 = 1 with one.
        const int tileSection = c.sections - 1;
        EXPECT_EQ(results->numberOfItemsInSection(*grid, tileSection), 2);
        // IndexPath::forItem takes the item first and the section second. Item 0 of section 0 is
        // the header when there is one and the first fragrance tile when there is none.
        auto* first = grid->cellForItem(IndexPath::forItem(0, 0));
        ASSERT_NE(first, nullptr);
        if (c.headerClass == nullptr) {
            EXPECT_NE(dynamic_cast<KivoNewFragranceCollectionViewCell*>(first), nullptr);
        } else {
            // Compares the runtime class name, which Qt's meta-object reports with its namespace;
            // that is why the table spells the names with "kivo::".
            EXPECT_STREQ(first->metaObject()->className(), c.headerClass);
            EXPECT_EQ(first->size(), QSize(1024, 184));
        }
        // The two casts sort out which header this is. A cast that does not fit gives null and its
        // block is skipped; the class name check above has already made sure that the expected
        // kind is there.
        if (auto* header = dynamic_cast<KivoStyleTitleCollectionViewCell*>(first)) {
            EXPECT_EQ(header->titleImage(), "header_floral");
            EXPECT_EQ(header->styleTitle()->text(), "Floral");
        }
        if (auto* header = dynamic_cast<KivoIngredientSearchHeaderCollectionViewCell*>(first)) {
            EXPECT_EQ(header->ingredientTitle()->text(), "VANILLA");
        }
        // A tap on the header opens nothing.
        if (c.headerClass != nullptr) {
            EXPECT_FALSE(results->shouldSelectItemAtIndexPath(*grid, IndexPath::forItem(0, 0)));
        }
        auto* tile = dynamic_cast<KivoNewFragranceCollectionViewCell*>(
            grid->cellForItem(IndexPath::forItem(0, tileSection)));
        ASSERT_NE(tile, nullptr);
        // The tiles keep the order of the list handed in, so fragrance 1 comes first.
        EXPECT_EQ(tile->fragrance()->name, "Rose Absolue");
        ASSERT_TRUE(tile->brand());
        // The brand name arrives with its angle brackets unchanged; the cell holds the catalogue's
        // text as written.
        EXPECT_EQ(tile->brand()->brandName, "Maison <i>Lumière</i>");
        navigation_->popViewController(Animated::No);
        processEvents(0);
    }
    // The tile is 256 wide for both sizes, so four fill a width of 1024. The height depends on the
    // height of the view: 350 at 768 and 349 at 704.
    EXPECT_EQ(KivoFragrancesResultsViewController::tileSize({1024, 768}), QSizeF(256, 350));
    EXPECT_EQ(KivoFragrancesResultsViewController::tileSize({1024, 704}), QSizeF(256, 349));
}

// The stocked flag decides where a tile leads: fragrance 1 opens its details, fragrance 4 the
// not-stocked page. The first goes through a real mouse click on the cell, the second calls the
// selection handler directly.
TEST_F(FragrancePages, ResultsTileOpensDetailsOrTheNotStockedPage)
{
    // No image and no note, hence no header: the tiles are in section 0, and items 0 and 1 are
    // fragrances 1 and 4.
    KivoFragrancesResultsViewController* results = openResults({fragrance(1), fragrance(4)}, {}, {}, nullptr);
    CollectionView* grid = results->fragrancesCollectionView();
    QTest::mouseClick(grid->cellForItem(IndexPath::forItem(0, 0)), Qt::LeftButton);
    processEvents(0);
    auto* details = top<KivoFragranceDetailsViewController>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->fragrance()->fragranceId, 1);
    navigation_->popViewController(Animated::No);
    processEvents(0);

    results->didSelectItemAtIndexPath(*grid, IndexPath::forItem(1, 0));
    processEvents(0);
    auto* notStocked = top<KivoNotStockedViewController>();
    ASSERT_NE(notStocked, nullptr);
    EXPECT_EQ(notStocked->fragrance()->fragranceId, 4);
}

TEST_F(FragrancePages, ThePageViewIsReportedBeforeTheFragranceEventThatBelongsToIt)
{
    auto tracker = std::make_shared<test::RecordingTracker>();
    // The tracker has to be in place before the page opens, because both hits are recorded during
    // the opening. The test keeps its own shared handle to read them afterwards.
    services().setTracker(tracker);
    openDetails(fragrance(1));
    const QStringList hits = tracker->hits();
    // The whole list is compared, so a hit too many fails the test just as a wrong order does.
    EXPECT_EQ(hits, (QStringList{"screen Fragrance View", "event fragrance_viewed"}));
}

// Checks the line of brand, year, family and note first as a pure function and then on real pages,
// where the presence of a note also decides between rich and plain text.
TEST_F(FragrancePages, InformationLineWithAndWithoutItsParts)
{
    Brand brand;
    brand.brandName = "Atelier";
    Family family;
    family.familyName = "Floral";
    Note note;
    note.noteName = "Rose";
    const struct {
        const Brand* brand;
        const Family* family;
        const Note* note;
        qint64 year;
        QString line;
    } cases[] = {
        {&brand, &family, &note, 2019, "Atelier \u2022 2019 \u2022 Floral \u2022 Rose"},
        {&brand, &family, nullptr, 2019, "Atelier \u2022 2019 \u2022 Floral"},
        {nullptr, &family, &note, 2019, " \u2022 2019 \u2022 Floral \u2022 Rose"},
        {&brand, nullptr, nullptr, 12345678901, "Atelier \u2022 12345678901"},
        {&brand, &family, nullptr, 0, "Atelier \u2022 Floral"},
        {nullptr, nullptr, nullptr, 0, ""},
    };
    for (const auto& c : cases) {
        // The arguments go in the order the line shows them, brand, year, family, note, which
        // differs from the order of the fields in the table.
        EXPECT_EQ(KivoFragranceDetailsViewController::informationLine(c.brand, c.year, c.family, c.note), c.line);
    }

    // On the page: the note in italics, catalogue text never read as markup.
    KivoFragranceDetailsViewController* page = openDetails(fragrance(1));
    QLabel* things = page->thingsLabel();
    // Rich text is needed for the italic note. It also means that catalogue text must be escaped,
    // or the <i> in this brand's name would be read as a tag instead of being shown.
    EXPECT_EQ(things->textFormat(), Qt::RichText);
    EXPECT_TRUE(things->text().contains("Maison &lt;i&gt;Lumière&lt;/i&gt;"));
    EXPECT_TRUE(things->text().contains("font-style:italic;\">Rose</span>"));
    // Fragrance 1 has both the new and the online_only flag set, so both captions appear, joined
    // by a bullet with two spaces on each side.
    EXPECT_EQ(page->view()->findChild<QLabel*>("onlineLabel")->text(), "New  \u2022  Online only");
    EXPECT_EQ(page->view()->findChild<QLabel*>("detailsLabel")->text().contains("A garden at dawn."), true);

    // Missing brand, family and note: the parts stay empty, nothing crashes.
    KivoFragranceDetailsViewController* bare = openDetails(fragrance(3));
    // Without a note nothing is in italics and the label stays in plain text, where no escaping is
    // needed.
    EXPECT_EQ(bare->thingsLabel()->textFormat(), Qt::PlainText);
    // Brand 77 and family 55 are not in the catalogue, so what remains is the separator after the
    // empty brand and the year, the same shape as the table's row without a brand.
    EXPECT_EQ(bare->thingsLabel()->text(), " \u2022 12345678901");
    auto* name = bare->view()->findChild<QLabel*>("fragranceNameLabel");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), "<b>Citrus</b>");
    EXPECT_TRUE(bare->view()->findChild<QLabel*>("detailsLabel")->text().isEmpty());

    // A row of NULLs: no year 0, and not family 0 (which exists: water).
    KivoFragranceDetailsViewController* empty = openDetails(fragrance(6));
    // The missing family has a marker value of its own because 0 is a valid id here. Reading NULL
    // as 0 would put "Water" on the line.
    EXPECT_EQ(fragrance(6)->familyId, Fragrance::kNoFamily);
    EXPECT_EQ(empty->thingsLabel()->text(), "");
}

// Covers both faces of the pyramid panel: notes in three levels, where a tap on the picture
// chooses the level, and accords, where the picture is fixed.
TEST_F(FragrancePages, PyramidTapsPickTheThirdsAndAccordsIgnoreTaps)
{
    // On a picture 300 high each third is 100. A border belongs to the level below it, so 99.9
    // gives 1 and 100 gives 2. Whatever lies outside the first two thirds gives 3, including 300
    // and the negative -5.
    const struct {
        qreal y;
        int level;
    } taps[] = {{0, 1}, {99.9, 1}, {100, 2}, {199.9, 2}, {200, 3}, {299, 3}, {300, 3}, {-5, 3}};
    for (const auto& tap : taps) {
        EXPECT_EQ(KivoFragranceDetailsViewController::pyramidLevelForTap(tap.y, 300), tap.level) << tap.y;
    }

    KivoFragranceDetailsViewController* page = openDetails(fragrance(1));
    page->showPyramid();
    processEvents(0);
    ImageView* picture = page->pyramidImageView();
    EXPECT_EQ(picture->imageName(), "pyramid_top");
    // Reads the page's current list at each call, so the same lambda shows the new level after
    // each tap.
    auto names = [&] {
        QStringList list;
        for (const PyramidPtr& pyramid : page->pyramids()) {
            list << pyramid->name;
        }
        return list;
    };
    EXPECT_EQ(names(), QStringList{"Bergamot"});  // the missing note is left out
    // Half the height falls in the middle third: on a picture 300 high, y = 150 gives level 2.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(picture->width() / 2, picture->height() / 2));
    EXPECT_EQ(page->pyramidType(), 2);
    EXPECT_EQ(picture->imageName(), "pyramid_middle");
    EXPECT_EQ(names(), QStringList{"Jasmine"});
    // Two pixels above the lower edge is inside the last third, and x is near the left edge: the
    // height alone decides the level.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(10, picture->height() - 2));
    EXPECT_EQ(picture->imageName(), "pyramid_bottom");
    EXPECT_EQ(names(), QStringList{"Musk"});

    // A row opens the fragrances that carry the note (stocked only).
    page->didSelectRowAtIndexPath(*page->pyramidTableView(), IndexPath::forRow(0, 0));
    // The table was still on the bottom level, so row 0 was Musk. The opened list therefore holds
    // fragrance 1 alone, the one fragrance linked to that note.
    processEvents(0);
    auto* results = top<KivoFragrancesResultsViewController>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->title(), "Musk fragrances");
    EXPECT_FALSE(results->hasHeader());
    ASSERT_EQ(results->fragrances().size(), 1);
    EXPECT_EQ(results->fragrances().first()->fragranceId, 1);
    // The details page stayed on the stack underneath, so its picture pointer is still good after
    // this pop.
    navigation_->popViewController(Animated::No);
    processEvents(0);
    // Coming back shows the top level again.
    EXPECT_EQ(picture->imageName(), "pyramid_top");
    EXPECT_EQ(names(), QStringList{"Bergamot"});

    // Fragrance 2 has show_notes 0, so its panel lists accords and not note levels.
    KivoFragranceDetailsViewController* accords = openDetails(fragrance(2));
    accords->showPyramid();
    processEvents(0);
    EXPECT_EQ(accords->pyramidImageView()->imageName(), "pyramid_accord");
    QTest::mouseClick(accords->pyramidImageView(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(accords->pyramidImageView()->imageName(), "pyramid_accord");
    QStringList accordNames;
    for (const AccordPtr& accord : accords->accords()) {
        accordNames << accord->name;
    }
    // Accord 299 has a link but no row of its own. It is dropped from the list and leaves no gap,
    // which is why table row 1 below is "Spicy".
    EXPECT_EQ(accordNames, (QStringList{"Woody", "Spicy"}));
    auto* row = dynamic_cast<PlainTableViewCell*>(accords->pyramidTableView()->cellForRow(IndexPath::forRow(1, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textLabel()->text(), "Spicy");
}

// A snapshot of the page (what sharing sends) leaves every row of the
// pyramid list drawn: each row still shows its text.
TEST_F(FragrancePages, ASnapshotLeavesEveryPyramidRowDrawn)
{
    // Fragrance 2 has two accords that exist, so its list has two rows, the number the checks
    // below expect.
    KivoFragranceDetailsViewController* page = openDetails(fragrance(2));
    page->showPyramid();
    processEvents(0);
    TableView* list = page->pyramidTableView();
    // Judges the rows by their pixels, since a row may hold the right text and still not be
    // painted. Returns how many of the two rows have at least one light pixel.
    const auto rowsWithText = [&] {
        const QImage picture = list->viewport()->grab().toImage();
        int rows = 0;
        for (int row = 0; row < 2; ++row) {
            const QRect frame = list->rectForItem(IndexPath::forRow(row, 0)).toRect();
            // One light pixel settles a row and ends both loops. The scan leaves out 4 pixels at
            // the top and bottom of the row, so that its edges do not count as text, and x stops
            // at the width of the picture so that no pixel outside it is read.
            bool ink = false;
            // The row's text is light on the page's dark ground.
            for (int y = frame.top() + 4; y < frame.bottom() - 4 && !ink; ++y) {
                for (int x = frame.left(); x < std::min(frame.right(), picture.width()) && !ink; ++x) {
                    ink = QColor(picture.pixel(x, y)).lightness() > 160;
                }
            }
            rows += ink ? 1 : 0;
        }
        return rows;
    };
    // Establishes that both rows are drawn before any snapshot. Without this a low count later
    // could not be put down to the snapshot.
    ASSERT_EQ(rowsWithText(), 2);
    // Taken twice, so that a state left behind by the first snapshot shows up in the second.
    for (int shot = 0; shot < 2; ++shot) {
        // What the share controller does: an overlay for the branding, a
        // picture of the page, the overlay gone again.
        auto* overlay = new QLabel(QStringLiteral("brand"), page->view());
        // A child widget added to a parent that is already visible stays hidden until it is shown,
        // and raise() puts it above the page's other children.
        overlay->show();
        overlay->raise();
        const QPixmap snapshot = page->view()->grab();
        // Deleting the overlay also takes it out of the page's view, so it is gone before the rows
        // are looked at again.
        delete overlay;
        EXPECT_FALSE(snapshot.isNull());
        processEvents(20);
        EXPECT_EQ(rowsWithText(), 2) << "after snapshot " << shot + 1;
    }
}

// Follows the grid through its fillings, from a full one with four tiles and a style down to none
// at all. Besides the buttons it has five places to fill, four for recommendations and one for the
// style; the unused ones become empty cells.
TEST_F(FragrancePages, GridHoldsUpToFourRecommendationsChosenByGender)
{
    // 12 recommendations of gender 1 for a female fragrance: four tiles, a style.
    KivoFragranceDetailsViewController* female = openDetails(fragrance(1));
    // Fragrance 1 has thirteen links. The one to fragrance 40 is for gender 2 and is left out,
    // which leaves 12.
    EXPECT_EQ(female->recommendations().size(), 12);
    // The four tiles carry the tags 4 to 7, however many recommendations were chosen.
    for (int tag = 4; tag <= 7; ++tag) {
        EXPECT_GE(gridCell(female, QString("recommendation_%1").arg(tag)), 0) << tag;
    }
    EXPECT_GE(gridCell(female, "styleButton_9"), 0);
    const QRect family = cellFrame(female, "familyButton_0");
    EXPECT_EQ(family.size(), QSize(256, 350));
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the true lower edge; the
    // grid starts 16 below the title.
    EXPECT_EQ(family.top(), female->similarLabel()->geometry().bottom() + 1 + 16);
    // Fourth column, second row: 3 * 256 = 768 across, and directly below the family button.
    EXPECT_EQ(cellFrame(female, "scentButton_3").topLeft(), QPoint(768, family.bottom() + 1));
    // A drag that starts on a button scrolls the page and opens nothing.
    SimilarFragrancesGrid* grid = female->similarGrid();
    const QPoint brand = grid->cellRect(gridCell(female, "brandButton_2")).topLeft();
    // The spy must be connected before the press, so that a tap sent at any point of the drag is
    // counted.
    QSignalSpy taps(grid, &SimilarFragrancesGrid::tapped);
    QScrollBar* bar = female->contentScrollView()->verticalScrollBar();
    const int before = bar->value();
    QTest::mousePress(grid, Qt::LeftButton, {}, brand + QPoint(100, 40));
    // Moves upwards in steps of 20, from 40 below the button's top to 160 above it. That is 200 in
    // all, delivered in small moves as a finger would make them.
    for (int y = 40; y >= -160; y -= 20) {
        QTest::mouseMove(grid, brand + QPoint(100, y));
    }
    QTest::mouseRelease(grid, Qt::LeftButton, {}, brand + QPoint(100, -160));
    processEvents(0);
    // An upward drag moves the content up, so the scroll value grows. The next two checks tell
    // scrolling from tapping: the page is still on top and the grid reported no tap.
    EXPECT_GT(bar->value(), before);
    EXPECT_EQ(navigation_->topViewController(), female);
    EXPECT_EQ(taps.count(), 0);
    // The page scrolls exactly to the grid's end.
    EXPECT_EQ(female->contentScrollView()->contentView()->height(), family.bottom() + 1 + 350);
    // The scent button offers the other gender: "His scents" on a female fragrance, and "Her
    // scents" on the male one below.
    EXPECT_EQ(grid->cells()[gridCell(female, "scentButton_3")].title, "His scents");

    // A male fragrance: gender 2 only, three of them, no style; the empty
    // cell does nothing.
    KivoFragranceDetailsViewController* male = openDetails(fragrance(2));
    // Of the four links of fragrance 2, the one to 21 is for gender 1 and drops out. Three remain,
    // with tags 4 to 6, so there is no tile with tag 7.
    EXPECT_EQ(male->recommendations().size(), 3);
    EXPECT_EQ(gridCell(male, "recommendation_7"), -1);
    EXPECT_EQ(cellsNamed(male, "emptyCell"), 2);  // row 2, columns 2 and 3
    EXPECT_EQ(male->similarGrid()->cells()[gridCell(male, "scentButton_3")].title, "Her scents");
    tapCell(male, "recommendation_4");
    processEvents(0);
    EXPECT_EQ(top<KivoFragranceDetailsViewController>()->fragrance()->fragranceId, 40);
    navigation_->popViewController(Animated::No);
    processEvents(0);

    // No recommendations: the title and no grid.
    KivoFragranceDetailsViewController* none = openDetails(fragrance(3));
    EXPECT_EQ(none->similarLabel()->text(), "YOU MAY ALSO LIKE");
    EXPECT_EQ(gridCell(none, "familyButton_0"), -1);

    // One recommendation: one tile, the other four cells empty.
    KivoFragranceDetailsViewController* single = openDetails(fragrance(41));
    // Fragrance 41 has a single link, to 20. Its four empty cells are the three other
    // recommendation places and the style.
    EXPECT_EQ(single->recommendations().size(), 1);
    EXPECT_GE(gridCell(single, "recommendation_4"), 0);
    EXPECT_EQ(cellsNamed(single, "emptyCell"), 4);

    // The grid's captions name the brand as the catalogue writes it (the
    // grid draws its captions as plain text).
    KivoFragranceDetailsViewController* written = openDetails(fragrance(1));
    EXPECT_EQ(written->similarGrid()->cells()[gridCell(written, "brandButton_2")].label,
              QStringLiteral("Maison <i>Lumière</i>"));

    RecommendationManager& recommendations = services().catalogue().recommendations;
    EXPECT_EQ(KivoFragranceDetailsViewController::chooseRecommendations(recommendations, *fragrance(2)).size(), 3);
    // A copy, so that the change of gender below does not touch the fragrance object it was taken
    // from.
    Fragrance shared = *fragrance(2);
    // Gender 3 is shared. The same four links now all count: the three for gender 2 and the one
    // for gender 1.
    shared.genderId = 3;
    // Unfiltered.
    EXPECT_EQ(KivoFragranceDetailsViewController::chooseRecommendations(recommendations, shared).size(), 4);
    EXPECT_EQ(KivoFragranceDetailsViewController::scentTitleKey(3), "fragrance.sex.shared.button_scent");
    Family aromatic;
    aromatic.safeName = "Aromatic Fougere";
    // The key is not always the whole name in lower case: "Aromatic Fougere" gives just
    // "aromatic", while "Soft Floral" keeps both words without the space. The latter also appears
    // in the image name "header_softfloral" in the next test.
    EXPECT_EQ(KivoFragranceDetailsViewController::familyKey(aromatic), "aromatic");
    Family soft;
    soft.safeName = "Soft Floral";
    EXPECT_EQ(KivoFragranceDetailsViewController::familyKey(soft), "softfloral");
}

// Taps each button on the page of fragrance 1 and compares the title, header and contents of the
// list it opens. Of the three ids linked to family 2, number 4 is unstocked and missing from the
// family list; brand 10 has fragrance 1 alone.
TEST_F(FragrancePages, GridButtonsOpenTheirListsWithTitlesAndHeaders)
{
    KivoFragranceDetailsViewController* page = openDetails(fragrance(1));
    // Serves to ask StyleManager for the image name, so the expectation follows the manager and
    // does not repeat the name here.
    FragranceStyle romantic;
    romantic.styleId = 3;
    const struct {
        const char* button;
        QString title;
        QString headerImage;
        QString headerTitle;
        QList<qint64> ids;
    } cases[] = {
        // The scent list: the recommendations for the other gender, unstocked too.
        {"scentButton_3", {}, {}, {}, {40}},
        {"familyButton_0", "Soft Floral fragrances", "header_softfloral", "Soft Floral",
         {1, 20}},  // stocked ones only
        {"brandButton_2", "Fragrances by Maison <i>Lumière</i>", {}, {}, {1}},
        {"styleButton_9", "Fragrances by Maison <i>Lumière</i>", StyleManager::headerImageForStyle(romantic), "Romantic",
         {1, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const QRect cell = cellFrame(page, c.button);
        ASSERT_GE(gridCell(page, c.button), 0);
        // A customer taps what is in sight: the grid is below the fold.
        page->contentScrollView()->ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2,
                                                 cell.height() / 2);
        // Lets the scrolling take effect before the tap is sent.
        processEvents(0);
        tapCell(page, c.button);
        processEvents(0);
        auto* results = top<KivoFragrancesResultsViewController>();
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(results->title(), c.title);
        EXPECT_EQ(results->headerImage(), c.headerImage);
        EXPECT_EQ(results->headerTitle(), c.headerTitle);
        QList<qint64> ids;
        for (const FragrancePtr& f : results->fragrances()) {
            ids << f->fragranceId;
        }
        // The expected ids are written in ascending order; sorting makes this a check of what the
        // list contains, not of its order.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
        // Back to the same details page, from which the next button is tapped.
        navigation_->popViewController(Animated::No);
        processEvents(0);
    }

    // A family the catalogue lacks opens nothing.
    KivoFragranceDetailsViewController* bare = openDetails(fragrance(3));
    // Fragrance 3 has no recommendations and so no grid to tap. The handler is called directly to
    // reach the case of family 55, which does not exist.
    bare->cellTapped(KivoFragranceDetailsViewController::FamilyTag);  // on a page whose family is missing
    processEvents(0);
    EXPECT_EQ(navigation_->topViewController(), bare);
}

TEST_F(FragrancePages, ALongNameAndStoryGrowThePanelAboveTheSwitch)
{
    // Story 8 is built in SQL: the hex text of 600 zero bytes is 600 pairs "00", and each becomes
    // "Petals and rain. ", 17 characters, about 10,200 in all.
    KivoFragranceDetailsViewController* page = openDetails(fragrance(5));
    processEvents(0);
    auto* story = page->view()->findChild<QLabel*>("detailsLabel");
    auto* button = page->view()->findChild<QPushButton*>("viewPyramidButton");
    // findChild() gives null for a name it does not find, so both labels are checked before their
    // geometry is read.
    ASSERT_TRUE(story && button);
    EXPECT_GT(page->mainBottleView()->height(), 560);
    // The switch has to start at least 24 below the story's true lower edge, however far the story
    // pushes it down.
    EXPECT_GE(button->y(), story->geometry().bottom() + 1 + 24);
    // Both faces of the panel have the same height, so what lies below keeps its place whichever
    // one is showing.
    EXPECT_EQ(page->mainPyramidView()->height(), page->mainBottleView()->height());
    // The grid's title still follows the panel.
    EXPECT_GT(page->similarLabel()->y(), page->mainBottleView()->geometry().bottom());
}

// A closed page's view tree serves the next page, filled with the next
// fragrance and as a new tree stands; a page opened over another builds its own.
TEST_F(FragrancePages, TheNextPageReBindsTheTreeAClosedPageLeft)
{
    KivoFragranceDetailsViewController* first = openDetails(fragrance(1));
    // A QPointer turns null when its object is deleted, so after the page is closed it tells
    // whether the tree survived.
    const QPointer<ScrollView> tree = first->contentScrollView();
    // Leaves the tree in a used state, with the pyramid showing and the page scrolled to its end.
    // The checks on the second page can then tell a tree that was reset from one merely handed on.
    first->showPyramid();
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    navigation_->popViewController(Animated::No);
    // Objects given to deleteLater() may otherwise linger until control returns to the event loop.
    // Forcing those deletions here means the next check sees a tree that was really kept, not one
    // still waiting to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(tree.isNull());

    KivoFragranceDetailsViewController* page = openDetails(fragrance(2));
    // The same address shows that the tree was taken over and not built again; the lines after it
    // check that no name, panel or scroll position of the first page is left on it.
    EXPECT_EQ(page->contentScrollView(), tree.data());
    EXPECT_EQ(page->view()->findChild<QLabel*>("fragranceNameLabel")->text(), fragrance(2)->name);
    EXPECT_FALSE(page->mainBottleView()->isHidden());
    EXPECT_TRUE(page->mainPyramidView()->isHidden());
    EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
    // The grid holds this page's cells (three tiles, two empty places) and
    // its taps reach this page.
    EXPECT_EQ(cellsNamed(page, "emptyCell"), 2);
    tapCell(page, "recommendation_4");
    processEvents(0);
    auto* next = top<KivoFragranceDetailsViewController>();
    // If the grid still reported to the closed page, this one would still be on top.
    ASSERT_NE(next, page);
    EXPECT_EQ(next->fragrance()->fragranceId, 40);
    // Opened over the page, which keeps its tree: a tree of its own.
    EXPECT_NE(next->contentScrollView(), tree.data());
    // Opening a second page has not taken the tree away from the one beneath it.
    EXPECT_EQ(page->contentScrollView(), tree.data());
}

// Without a fragrance both faces of the panel stay hidden, and the handlers must cope with having
// nothing to act on. They are called directly because a page like this offers nothing to tap.
TEST_F(FragrancePages, APageGivenNoFragranceStaysEmpty)
{
    KivoFragranceDetailsViewController* page = openDetails(nullptr);
    EXPECT_TRUE(page->mainBottleView()->isHidden());
    EXPECT_TRUE(page->mainPyramidView()->isHidden());
    page->cellTapped(KivoFragranceDetailsViewController::FamilyTag);
    page->pyramidTapped(QPointF(1, 1));
    // Neither call pushed a page.
    EXPECT_EQ(navigation_->topViewController(), page);
}

}  // namespace
}  // namespace kivo
