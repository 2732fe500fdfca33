// The pyramid page on Qt's offscreen platform: its texts for the phonetic,
// note, brand and story cases, its column layout, and one build per visit.
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"
#include "presentation/KivoPyramidViewController.h"
#include "store/FragranceManager.h"
#include "tests/app/ShellTestSupport.h"

#include <QLabel>
#include <QScrollArea>

namespace kivo {
namespace {

// Fragrances 1..8 cover the pronunciation, note, brand, story and year cases.
const char* kPyramidRows = R"SQL(
INSERT INTO brand (id, name) VALUES (10, 'Maison Lumière');
INSERT INTO note (id, name) VALUES (5, 'Rose'), (6, 'Vetiver');
INSERT INTO story (id, story) VALUES (7, 'A garden after the rain, told in three acts.');
INSERT INTO fragrance (id, name, phonetic, brand_id, note_id, story_id, year, stocked) VALUES
  (1, 'Rose Absolue', 'rose&nbsp;ab-SO-lue', 10, 5, 7, 2001, 1),
  (2, 'Cedar Noir', 'SEE-dar&NBSP;nwahr&Nbsp;!', 10, 6, 7, 1999, 1),
  (3, 'Citrus Vert', NULL, 10, 5, 7, 2010, 1),
  (4, 'Silent', '', 10, 5, 7, 2012, 1),
  (5, 'No Note', 'no note', 10, NULL, 7, 2003, 1),
  (6, 'No Brand', NULL, 99, 6, NULL, 2004, 1),
  (7, '<b>Tagged</b> &amp; Co', NULL, 10, 5, 7, 2147483647, 1),
  (8, 'Nothing Known', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO data_update (id, last_update) VALUES (1, 1766266540);
)SQL";

// Starts the app on the catalogue above and opens pyramid pages on its navigation stack. Tests
// that open several pages in a loop pop each one again, so every case starts from the same stack.
class PyramidScreen : public test::ShellEnvironment {
protected:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
        writeBundleCatalogue(QString::fromUtf8(kPyramidRows));
        writeTable("en", {{"all.back", "Back"}, {"fragrance.similar_fragrances", "YOU MAY ALSO LIKE"}});
        // Launching comes last, so the app starts with the catalogue and the texts already
        // written.
        navigation_ = launch();
    }

    KivoPyramidViewController* open(qint64 fragranceId)
    {
        auto screen = services().storyboard().instantiate<KivoPyramidViewController>(QStringLiteral("pyramid_view"));
        EXPECT_NE(screen, nullptr);
        // EXPECT_NE only records the failure and carries on, so the null has to be caught here
        // before it is used. Callers get null in that case.
        if (!screen) {
            return nullptr;
        }
        screen->setFragrance(FragranceManager().findFragrance(fragranceId, QStringLiteral("en")));
        // The raw pointer is taken before the move. The navigation stack owns the screen from then
        // on, so the pointer must not be used once the screen is popped.
        KivoPyramidViewController* raw = screen.get();
        navigation_->pushViewController(std::move(screen), Animated::No);
        processEvents(20);
        return raw;
    }

    // Looks only inside the scrolled content and gives null when there is no such label, which is
    // how the tests tell that a line was left out.
    static QLabel* label(KivoPyramidViewController* screen, const char* name)
    {
        return screen->pyramidScrollView()->widget()->findChild<QLabel*>(QLatin1String(name));
    }

    NavigationController* navigation_ = nullptr;
};

TEST_F(PyramidScreen, TextsForEachPronunciationNoteBrandAndStoryCase)
{
    struct Case {
        const char* name;
        qint64 id;
        QString phonetic;  // null: no pronunciation line
        // Brand, year and note joined by bullets, where a missing part takes its bullet with it.
        // Fragrance 6 names brand 99, which has no row, so its line is "2004 • Vetiver"; a year of
        // 0 counts as unknown, so fragrance 8 has an empty line.
        QString info;
        QString story;
    } const cases[] = {
        {"entity_between_syllables", 1, "rose ab-SO-lue", u"Maison Lumière • 2001 • Rose"_qs,
         "A garden after the rain, told in three acts."},
        {"entity_in_any_case", 2, "SEE-dar nwahr !", u"Maison Lumière • 1999 • Vetiver"_qs,
         "A garden after the rain, told in three acts."},
        {"no_phonetic", 3, QString(), u"Maison Lumière • 2010 • Rose"_qs,
         "A garden after the rain, told in three acts."},
        {"empty_phonetic_keeps_its_line", 4, "", u"Maison Lumière • 2012 • Rose"_qs,
         "A garden after the rain, told in three acts."},
        {"no_note", 5, "no note", u"Maison Lumière • 2003"_qs, "A garden after the rain, told in three acts."},
        {"no_brand_no_story", 6, QString(), u"2004 • Vetiver"_qs, ""},
        {"largest_catalogue_year", 7, QString(), u"Maison Lumière • 2147483647 • Rose"_qs,
         "A garden after the rain, told in three acts."},
        {"nothing_known", 8, QString(), "", ""},
    };
    for (const Case& c : cases) {
        KivoPyramidViewController* screen = open(c.id);
        ASSERT_NE(screen, nullptr) << c.name;
        QLabel* phonetic = label(screen, "phoneticLabel");
        // Null and empty differ here. Fragrance 3 has NULL and gets no label, while fragrance 4
        // has an empty text and keeps a label with nothing in it.
        EXPECT_EQ(phonetic != nullptr, !c.phonetic.isNull()) << c.name;
        if (phonetic != nullptr) {
            // The entity turns into a space whatever its case: "SEE-dar&NBSP;nwahr&Nbsp;!" is
            // shown as "SEE-dar nwahr !".
            EXPECT_EQ(phonetic->text(), c.phonetic) << c.name;
            EXPECT_FALSE(phonetic->wordWrap()) << c.name;
        }
        // Unlike the pronunciation, this label exists even when it has nothing to say, so the
        // lines below may use it once this has passed.
        ASSERT_NE(label(screen, "infoLabel"), nullptr) << c.name;
        EXPECT_EQ(label(screen, "infoLabel")->text(), c.info) << c.name;
        EXPECT_EQ(label(screen, "storyLabel")->text(), c.story) << c.name;
        EXPECT_EQ(label(screen, "headingLabel")->text(), "YOU MAY ALSO LIKE") << c.name;
        navigation_->popViewController(Animated::No);
        processEvents(10);
    }
}

TEST(PyramidInformation, TheYearIsShownWhole)
{
    // A record's year is a 64-bit value; the line never cuts it to 32 bits.
    Brand brand;
    brand.brandName = "B";
    // 5000000000 does not fit in 32 bits; cut down to them it would read 705032704.
    EXPECT_EQ(KivoPyramidViewController::informationLine(&brand, 5000000000LL, nullptr), u"B • 5000000000"_qs);
    // A negative year is shown with its sign, and only the missing brand and note are left out.
    EXPECT_EQ(KivoPyramidViewController::informationLine(nullptr, -12, nullptr), "-12");
}

TEST_F(PyramidScreen, CatalogueTextIsShownAsPlainText)
{
    KivoPyramidViewController* screen = open(7);
    QLabel* name = label(screen, "nameLabel");
    ASSERT_NE(name, nullptr);
    // The name keeps its tags and its "&amp;" letter for letter; the replacing of entities seen in
    // the pronunciation does not apply to it.
    EXPECT_EQ(name->text(), "<b>Tagged</b> &amp; Co");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

TEST_F(PyramidScreen, TheColumnThePictureAndTheHeadingStandWhereTheLayoutSays)
{
    // Fragrance 1 has a pronunciation and fragrance 3 has none, so both forms of the column are
    // measured.
    for (qint64 id : {1, 3}) {
        KivoPyramidViewController* screen = open(id);
        QWidget* content = screen->pyramidScrollView()->widget();
        const QRect name = label(screen, "nameLabel")->geometry();
        const QRect info = label(screen, "infoLabel")->geometry();
        const QRect story = label(screen, "storyLabel")->geometry();
        EXPECT_EQ(name.topLeft(), QPoint(80, 80));
        for (const QRect& r : {name, info, story}) {
            EXPECT_EQ(r.x(), 80);
            EXPECT_EQ(r.width(), 500);
            EXPECT_GE(r.height(), 20);
        }
        if (QLabel* phonetic = label(screen, "phoneticLabel")) {
            // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the
            // first free row, and 16 is the gap. A name 20 high from 80 ends at 99, and the next
            // line starts at 116.
            EXPECT_EQ(phonetic->geometry().top(), name.bottom() + 1 + 16);
            EXPECT_EQ(info.top(), phonetic->geometry().bottom() + 1 + 16);
        } else {
            // Without a pronunciation the information moves up under the name.
            EXPECT_EQ(info.top(), name.bottom() + 1 + 16) << id;
        }
        EXPECT_EQ(story.top(), info.bottom() + 1 + 16);
        auto* picture = content->findChild<ImageView*>(QStringLiteral("pyramidImageView"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->imageName(), "pyramid_top");
        // The name ends at 80 + 500 - 1 = 579, so the picture starts at 579 + 1 + 80 = 660.
        EXPECT_EQ(picture->geometry().left(), name.right() + 1 + 80);
        EXPECT_EQ(picture->geometry().top(), name.top());
        EXPECT_EQ(content->width() - picture->geometry().right() - 1, 30);
        const QRect heading = label(screen, "headingLabel")->geometry();
        EXPECT_EQ(heading.top(), picture->geometry().bottom() + 1 + 40);
        // Centred on the page, not on the narrower content.
        QWidget* page = screen->pyramidScrollView()->viewport();
        // Needed for the next check to mean anything: if both were equally wide, centring on the
        // content would pass as well.
        EXPECT_LT(content->width(), page->width());
        // One point of difference is allowed, since halving an odd width rounds.
        EXPECT_LE(std::abs(content->mapTo(page, heading.center()).x() - page->width() / 2), 1);
        navigation_->popViewController(Animated::No);
        processEvents(10);
    }
}

TEST_F(PyramidScreen, ComingBackShowsTheSameContentWithoutSecondCopies)
{
    KivoPyramidViewController* screen = open(1);
    // Kept to compare after the return: the same pointer then means the content was not built
    // again.
    QWidget* content = screen->pyramidScrollView()->widget();
    EXPECT_TRUE(screen->viewHasLoaded());
    // Another screen on top, then back.
    open(2);
    navigation_->popViewController(Animated::No);
    processEvents(20);
    ASSERT_EQ(navigation_->topViewController(), screen);
    EXPECT_EQ(screen->pyramidScrollView()->widget(), content);
    for (const char* name : {"nameLabel", "phoneticLabel", "infoLabel", "storyLabel", "headingLabel"}) {
        // Counted over the whole view and not just the scrolled content, so a second copy placed
        // elsewhere on the page would be found too.
        EXPECT_EQ(screen->view()->findChildren<QLabel*>(QLatin1String(name)).size(), 1) << name;
    }
    EXPECT_EQ(screen->view()->findChildren<ImageView*>(QStringLiteral("pyramidImageView")).size(), 1);
    EXPECT_EQ(services().storyboard().destinationForSegue("view_pyramid_segue", screen),
              "pyramid_view");
}

}  // namespace
}  // namespace kivo
