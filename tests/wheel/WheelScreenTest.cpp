/*
 * Drives the wheel screen inside a launched kiosk and checks what a family choice does to the
 * title, the strip of tiles, the action log and the mirrored strip. The fixture writes a catalogue
 * and a text table, and openWheel then launches the kiosk and clicks through to the wheel, so it
 * has to run before a test touches navigation_. Some tests hand segments or item selections
 * straight to the controller or the strip's delegate; others send mouse events that pass through
 * the wheel widget and its engine. The last test measures from the engine's geometry how far the
 * ring's items cover each other.
 */
#include "platform/core/Documents.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/Handoff.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "sync/LogManager.h"
#include "tests/app/ShellTestSupport.h"
#include "palette/FamilyPalette.h"
#include "palette/KivoColor.h"
#include "wheel/KivoFamilyDetailsCollectionViewCell.h"
#include "wheel/KivoWheelViewController.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QTest>

#include <cmath>

using namespace kivo;
using namespace kivo::test;

namespace {

// Family 4 (soft oriental, segment 0) recommends five stocked fragrances
// and one that is not stocked; 5 (oriental, segment 1) two; 12 (woods,
// segment 3) none; 6 (woody oriental, segment 2) is not in the catalogue.
const char* kWheelRows = R"SQL(
INSERT INTO family (id, name) VALUES (4, 'Soft Oriental'), (5, 'Oriental'), (12, 'Woods');
INSERT INTO fragrance (id, name, brand_id, gender_id, stocked) VALUES
  (21, 'Amber One', 10, 1, 1), (22, 'Amber Two', 10, 2, 1), (23, 'Amber Three', 11, 3, 1),
  (24, 'Amber Four', 11, 1, 1), (25, 'Amber Five', 10, 2, 1), (26, 'Amber Gone', 10, 1, 0),
  (31, 'Resin One', 11, 1, 1), (32, 'Resin Two', 10, 2, 1);
INSERT INTO family_recommendation (family_id, fragrance_id, priority) VALUES
  (4, 23, 1), (4, 21, 2), (4, 26, 3), (4, 25, 4), (4, 22, 5), (4, 24, 6),
  (5, 32, 1), (5, 31, 2);
)SQL";

// Opened under the name "results_view" in these tests. Its setters only store what the wheel
// screen hands over, so a test can compare it afterwards.
class Results : public KivoBaseViewController, public FragranceListReceiver, public ResultsHeaderReceiver {
public:
    using KivoBaseViewController::KivoBaseViewController;
    void setFragrances(const QList<FragrancePtr>& list) override { fragrances = list; }
    void setResultsTitle(const QString& text) override { title = text; }
    void setHeaderImage(const QString& name) override { headerImage = name; }
    void setHeaderTitle(const QString& text) override { headerTitle = text; }
    // Notes the call itself and ignores the pointer, so even a null note would show up as given.
    void setNote(NoteConsolidatedPtr) override { noteGiven = true; }
    QList<FragrancePtr> fragrances;
    QString title, headerImage, headerTitle;
    bool noteGiven = false;
};

// Opened under the name "fragrance_detail_view"; it keeps the fragrance it was given for
// comparison with the tile that was tapped.
class Details : public KivoBaseViewController, public FragranceReceiver {
public:
    using KivoBaseViewController::KivoBaseViewController;
    void setFragrance(FragrancePtr f) override { fragrance = f; }
    FragrancePtr fragrance;
};

class WheelScreenTest : public ShellEnvironment {
protected:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
        QLoggingCategory::setFilterRules(QStringLiteral("kivo.wheel.debug=false"));
        // The wheel's rows follow the shell's in one script. They refer to brands 10 and 11 and
        // genders 1 to 3 without inserting them. The catalogue is written here, before openWheel
        // launches the kiosk.
        writeBundleCatalogue(QString::fromUtf8(kShellCatalogueRows) + QString::fromUtf8(kWheelRows));
        writeTable("en", {{"all.back", "Back"},
                          {"explore.soft_oriental.title", "Soft Oriental"},
                          {"explore.soft_oriental.body", "Warm and cosy."},
                          {"explore.oriental.title", "Oriental"},
                          {"explore.oriental.body", "Deep and opulent."},
                          {"explore.woody_oriental.title", "Woody Oriental"},
                          {"explore.woody_oriental.body", "Precious woods."},
                          {"explore.woods.title", "Woods"},
                          {"explore.woods.body", "Cedar and vetiver."},
                          {"results.scent.title", "%@ fragrances"},
                          {"wheel.see_all", "SEE ALL"}});
    }
    void TearDown() override
    {
        // Logging filter rules hold for the whole process, so they are cleared here to keep them
        // from reaching other tests.
        QLoggingCategory::setFilterRules(QString());
        ShellEnvironment::TearDown();
    }

    // The kiosk launched and the wheel opened from the home screen.
    KivoWheelViewController* openWheel()
    {
        navigation_ = launch();
        // The two recording screens are registered after the launch, which supplies the services,
        // and before the wheel is opened, so that they are in place when a test makes a selection.
        services().registerScreen<Results>(QStringLiteral("results_view"));
        services().registerScreen<Details>(QStringLiteral("fragrance_detail_view"));
        auto* go = navigation_->topViewController()->view()->findChild<QPushButton*>("goButton");
        go->click();
        processEvents(0);
        auto* explore = navigation_->topViewController()->view()->findChild<QPushButton*>("exploreButton");
        // Returns null when the button is not found, as the cast at the end does when another
        // screen is on top. Callers therefore assert the result before they use it.
        if (explore == nullptr) {
            return nullptr;
        }
        explore->click();
        // Completes the transition and handles pending events before the top screen is read.
        navigation_->finishAnimations();
        processEvents(0);
        return dynamic_cast<KivoWheelViewController*>(navigation_->topViewController());
    }

    // The ids of the families logged today, oldest record first as the file lists them. Only
    // records with ActionType 3 count. If the records cannot be read the list is empty, so a
    // comparison with an expected list fails instead of crashing.
    static QList<qint64> familyLog()
    {
        QList<qint64> ids;
        const auto records = LogManager::readRecords(Documents::filePath(LogManager().todayLogFilename()));
        for (const QVariant& record : records.value_or(QVariantList())) {
            const QVariantMap map = record.toMap();
            if (map.value("ActionType").toInt() == 3) {
                ids << map.value("EntityID").toLongLong();
            }
        }
        return ids;
    }

    // Asks the data source, not the view, so the count does not depend on which cells are laid
    // out. It includes the family's own cell at item 0: three tiles give 4.
    static int cellCount(KivoWheelViewController* wheel)
    {
        CollectionView* strip = wheel->fragrancesCollectionView();
        return strip->dataSource()->numberOfItemsInSection(*strip, 0);
    }

    // Pending events are handled first so that the strip can lay out its cells. The result is null
    // when item 0 has no cell or one of another type.
    static KivoFamilyDetailsCollectionViewCell* familyCell(KivoWheelViewController* wheel)
    {
        processEvents(0);
        return dynamic_cast<KivoFamilyDetailsCollectionViewCell*>(
            wheel->fragrancesCollectionView()->cellForItem(IndexPath::forItem(0, 0)));
    }

    // A point on the wheel at `degrees` (clockwise from east), in the wheel
    // widget's coordinates.
    static QPoint onWheel(WheelScrollViewManager* w, double degrees, double radius)
    {
        // The wheel's middle is its origin in the widget plus half its size. Rounding to whole
        // pixels shifts the angle slightly, more so near the middle: half a pixel at radius 60 is
        // about half a degree, which is why rotations are compared with a tolerance.
        const QPointF c = w->wheelOrigin() + QPointF(w->wheelSize().width() / 2, w->wheelSize().height() / 2);
        const double a = degrees * M_PI / 180.0;
        return (c + QPointF(radius * std::cos(a), radius * std::sin(a))).toPoint();
    }

    // Null until openWheel has launched the kiosk.
    NavigationController* navigation_ = nullptr;
};

}  // namespace

TEST_F(WheelScreenTest, SegmentSequenceToFamilyTitleTilesAndLog)
{
    KivoWheelViewController* wheel = openWheel();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->screenName(), QStringLiteral("Wheel"));

    // `segment` -1 selects nothing and checks what the first appearance left behind. `cells` is
    // the family cell plus at most three tiles: five stocked fragrances give 4, two give 3, none
    // give 1. `log` is the whole log so far, so a list equal to the one before proves that the
    // step wrote nothing, as with segment 14 (same family) and segment 2 (not in the catalogue).
    struct Step {
        const char* name;
        qint64 segment;
        const char* title;
        qint64 familyId;
        int cells;
        QList<qint64> log;
    } steps[] = {
        {"first appearance: soft oriental", -1, "Soft Oriental", 4, 4, {4}},
        {"segment 14 is soft oriental too: the strip stays", 14, "Soft Oriental", 4, 4, {4}},
        {"a neighbour: oriental with its two", 1, "Oriental", 5, 3, {4, 5}},
        {"a family missing from the catalogue: its cell alone", 2, "Woody Oriental", 6, 1, {4, 5}},
        {"and back: oriental's strip again, logged again", 1, "Oriental", 5, 3, {4, 5, 5}},
        {"a family without stocked fragrances", 3, "Woods", 12, 1, {4, 5, 5, 12}},
        {"back to the first", 0, "Soft Oriental", 4, 4, {4, 5, 5, 12, 4}},
    };
    QList<FragrancePtr> previous;
    for (const Step& step : steps) {
        if (step.segment >= 0) {
            // Taken before the selection, since that may replace the tiles. It is compared only
            // for segment 14, which belongs to the family already shown.
            previous = wheel->fragrances();
            wheel->itemSelected(step.segment);
        }
        EXPECT_EQ(wheel->familyTitle(), QString::fromUtf8(step.title)) << step.name;
        EXPECT_EQ(wheel->currentFamilyId(), step.familyId) << step.name;
        EXPECT_EQ(cellCount(wheel), step.cells) << step.name;
        EXPECT_EQ(familyLog(), step.log) << step.name;
        KivoFamilyDetailsCollectionViewCell* cell = familyCell(wheel);
        ASSERT_NE(cell, nullptr) << step.name;
        EXPECT_EQ(cell->titleLabel()->text(), QString::fromUtf8(step.title)) << step.name;
        EXPECT_EQ(cell->viewAllButton()->text(), QStringLiteral("SEE ALL")) << step.name;
        if (step.segment == 14) {
            EXPECT_EQ(wheel->fragrances(), previous) << "the same tiles stay";
        }
    }
    // The last step went back to segment 0, so these values are those of family 4.
    EXPECT_EQ(wheel->familyTitleColor(), KivoColor::softOriental());
    EXPECT_EQ(wheel->familyDescription(), QStringLiteral("Warm and cosy."));
    EXPECT_EQ(wheel->headerImage(), QStringLiteral("header_softoriental"));
    // Three of the five stocked, never the one out of stock, each once.
    QSet<qint64> ids;
    for (const FragrancePtr& f : wheel->fragrances()) {
        ids.insert(f->fragranceId);
    }
    // A set drops duplicates, so a size of 3 means three different fragrances.
    EXPECT_EQ(ids.size(), 3);
    EXPECT_FALSE(ids.contains(26));
    // Subtracting the stocked ids leaves only strangers, so the set must end up empty. This
    // changes `ids`, so it has to come after the other checks on it.
    EXPECT_TRUE(ids.subtract(QSet<qint64>{21, 22, 23, 24, 25}).isEmpty());
}

TEST_F(WheelScreenTest, FamilyCellOpensTheWholeListAndTilesOpenDetails)
{
    KivoWheelViewController* wheel = openWheel();
    ASSERT_NE(wheel, nullptr);
    CollectionView* strip = wheel->fragrancesCollectionView();

    // Item 0 is the family's own cell; calling the delegate directly stands for a tap on it.
    strip->delegate()->didSelectItemAtIndexPath(*strip, IndexPath::forItem(0, 0));
    navigation_->finishAnimations();
    auto* results = dynamic_cast<Results*>(navigation_->topViewController());
    ASSERT_NE(results, nullptr);
    QList<qint64> ids;
    for (const FragrancePtr& f : results->fragrances) {
        ids << f->fragranceId;
    }
    // These are priorities 1, 2, 4, 5 and 6. Fragrance 26 has priority 3 but is not stocked, so it
    // is left out. The strip shows just three of these, the results screen all five.
    EXPECT_EQ(ids, (QList<qint64>{23, 21, 25, 22, 24})) << "the whole stocked list in priority order";
    EXPECT_EQ(results->title, QStringLiteral("Soft Oriental fragrances"));
    EXPECT_EQ(results->headerImage, QStringLiteral("header_softoriental"));
    EXPECT_EQ(results->headerTitle, QStringLiteral("Soft Oriental"));
    EXPECT_FALSE(results->noteGiven);
    navigation_->popViewController(Animated::No);
    processEvents(0);
    ASSERT_EQ(navigation_->topViewController(), wheel);
    EXPECT_EQ(wheel->currentSegment(), 0) << "coming back makes no new choice";
    EXPECT_EQ(familyLog(), QList<qint64>{4});

    // The family cell takes item 0, so tiles are shifted by one: item 2 in the strip is index 1 in
    // fragrances().
    const FragrancePtr second = wheel->fragrances().at(1);
    strip->delegate()->didSelectItemAtIndexPath(*strip, IndexPath::forItem(2, 0));
    navigation_->finishAnimations();
    auto* details = dynamic_cast<Details*>(navigation_->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->fragrance, second);
    navigation_->popViewController(Animated::No);
    processEvents(0);

    // The family the catalogue lacks opens nothing.
    wheel->itemSelected(2);
    strip->delegate()->didSelectItemAtIndexPath(*strip, IndexPath::forItem(0, 0));
    navigation_->finishAnimations();
    EXPECT_EQ(navigation_->topViewController(), wheel);
}

// The finger on the wheel: a slow drag a segment round settles on the next
// family; a tap on the enlarged item reports its tag, then the segment.
TEST_F(WheelScreenTest, MouseTurnsTheWheelAndTapsTheEnlargedItem)
{
    KivoWheelViewController* wheel = openWheel();
    ASSERT_NE(wheel, nullptr);
    WheelScrollViewManager* w = wheel->fragranceWheelImageView();
    ASSERT_NE(w, nullptr);
    const int mirrorsBefore = wheel->reflectionView()->reflectionRenderCount();

    // 30 degrees counter-clockwise over about half a second.
    QTest::mousePress(w, Qt::LeftButton, {}, onWheel(w, 5, 60));
    // Ten moves of 3 degrees at 50 ms each lead from 5 to -25 degrees, slow enough that the
    // release starts no glide.
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(w, onWheel(w, 5 - 3.0 * i, 60), 50);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, onWheel(w, -25, 60), 10);
    processEvents(0);
    EXPECT_FALSE(w->isGliding());
    // The wheel starts at 12.86, the middle of segment 0, and a counter-clockwise drag adds to it:
    // 12.86 + 30 = 42.86. A segment is about 25.71 degrees wide, so this lies in segment 1, which
    // runs to about 51.4.
    EXPECT_NEAR(w->engine().rotationTotal(), 42.86, 0.5);
    EXPECT_EQ(wheel->currentSegment(), 1);
    EXPECT_EQ(wheel->familyTitle(), QStringLiteral("Oriental"));
    EXPECT_EQ(familyLog(), (QList<qint64>{4, 5}));
    processEvents(20);
    EXPECT_GT(wheel->reflectionView()->reflectionRenderCount(), mirrorsBefore) << "the new strip is mirrored";

    // The enlarged item: its tag is taken as a segment (a family change,
    // logged), then the segment where the wheel rests.
    w->finishAnimations();
    const WheelRotationEngine& engine = w->engine();
    const int tag = engine.selectableIndex();
    const WheelItem& item = engine.turningElement().itemAt(WheelRotationEngine::kZoomedRingPosition);
    const QPointF c = engine.turningElement().center();
    // The ring's transform turns about the origin, so the ring's centre is moved there first and
    // back afterwards. QTransform products apply from left to right.
    const QTransform turn = QTransform::fromTranslate(-c.x(), -c.y()) * engine.turningElement().transform *
                            QTransform::fromTranslate(c.x(), c.y());
    // A point of the enlarged picture that no later item covers.
    const QPointF centre = turn.map(item.center);
    QPoint itemCentre;
    bool found = false;
    // Scans a grid around the item's centre for a point where the hit test answers with this item.
    // A 60 by 40 item enlarged 2.5 times reaches 75 and 50 from its centre, so offsets up to 70
    // and 45 stay within it.
    for (int dy = -45; dy <= 45 && !found; dy += 5) {
        for (int dx = -70; dx <= 70 && !found; dx += 5) {
            const QPointF p = centre + QPointF(dx, dy);
            const WheelRotationEngine::Hit hit = engine.hitTest(p);
            if (hit.kind == WheelRotationEngine::HitKind::Item && hit.tag == tag) {
                itemCentre = (p + w->wheelOrigin()).toPoint();
                // The mouse takes whole pixels, and rounding can move the point onto a neighbour,
                // so the rounded point is tested again before the search stops.
                found = engine.hitTest(itemCentre - w->wheelOrigin()).tag == tag;
            }
        }
    }
    ASSERT_TRUE(found);
    const int mirrors = wheel->reflectionView()->reflectionRenderCount();
    QTest::mouseClick(w, Qt::LeftButton, {}, itemCentre);
    processEvents(20);
    EXPECT_EQ(wheel->currentSegment(), 1);
    const qint64 tagFamily = FamilyPalette::familyForSegment(tag)->familyId;
    // The tag's family is logged when the catalogue holds it; either way the
    // strip then returns to oriental, which is logged again.
    QList<qint64> expected{4, 5};
    // If the tag leads to family 5 itself, the family never changes and nothing is logged. Of the
    // others only 4 and 12 are in this catalogue; for a family outside it just the return to 5 is
    // logged.
    if (tagFamily != 5) {
        if (QList<qint64>{4, 12}.contains(tagFamily)) {
            expected << tagFamily;
        }
        expected << 5;
    }
    EXPECT_EQ(familyLog(), expected) << "tag " << tag;
    EXPECT_GT(wheel->reflectionView()->reflectionRenderCount(), mirrors);
}

// The mirror of the strip is drawn when the strip changes, not while the
// wheel turns or glides.
TEST_F(WheelScreenTest, GlideRepaintsTheWheelButNotTheReflection)
{
    KivoWheelViewController* wheel = openWheel();
    ASSERT_NE(wheel, nullptr);
    WheelScrollViewManager* w = wheel->fragranceWheelImageView();
    // Lets the drawing caused by opening the screen finish, so that it is not counted against the
    // glide.
    processEvents(20);
    const int mirrors = wheel->reflectionView()->reflectionRenderCount();
    const qint64 segment = wheel->currentSegment();
    // A quick flick of a few degrees: the wheel glides, here within one segment.
    QTest::mousePress(w, Qt::LeftButton, {}, onWheel(w, 2, 120));
    // The flick covers 3 degrees in about 10 ms: a short way, but fast enough to glide on release.
    QTest::mouseMove(w, onWheel(w, 0.5, 120), 5);
    QTest::mouseMove(w, onWheel(w, -1, 120), 5);
    QTest::mouseRelease(w, Qt::LeftButton, {}, onWheel(w, -1, 120), 1);
    const bool glided = waitUntil([w] { return !w->isGliding(); }, 5000);
    ASSERT_TRUE(glided);
    processEvents(20);
    // Gliding into another segment would change the family and rightly redraw the mirror, so the
    // counts are compared only when the segment stayed the same.
    if (wheel->currentSegment() == segment) {
        EXPECT_EQ(wheel->reflectionView()->reflectionRenderCount(), mirrors);
    }
    // A tick repaints the wheel's part of the screen, not the strip beside it.
    const QRect area = w->wheelArea().translated(w->pos());
    // The area was shifted by the widget's position because geometry() is given in the coordinates
    // of a parent, not of the widget itself.
    EXPECT_FALSE(area.intersects(wheel->reflectionView()->geometry()));
}

// The items on screen, drawn as the wheel draws them: their frames in the
// wheel widget, those that show in it.
static QList<QRectF> visibleItemFrames(WheelScrollViewManager* w)
{
    const WheelScrollView& ring = w->engine().turningElement();
    const QPointF c = ring.center();
    // Turns about the ring's centre and then adds the wheel's origin, which takes ring coordinates
    // to widget coordinates.
    const QTransform wheel = QTransform::fromTranslate(-c.x(), -c.y()) * ring.transform *
                             QTransform::fromTranslate(c.x() + w->wheelOrigin().x(), c.y() + w->wheelOrigin().y());
    QList<QRectF> frames;
    for (int i = 0; i < ring.items().size(); ++i) {
        const WheelItem& item = ring.items().at(i);
        // The order matters: the picture is centred on the origin, scaled and turned there by its
        // displayed transform, moved to its place on the ring, and only then carried round by the
        // wheel.
        const QTransform toScreen = QTransform::fromTranslate(-item.size.width() / 2, -item.size.height() / 2) *
                                    w->displayedTransform(i) *
                                    QTransform::fromTranslate(item.center.x(), item.center.y()) * wheel;
        // mapRect gives the upright bounding box, which is larger than the picture whenever the
        // item stands at an angle.
        const QRectF frame = toScreen.mapRect(QRectF(QPointF(0, 0), item.size));
        if (frame.intersects(QRectF(w->rect()))) {
            frames.append(frame);
        }
    }
    return frames;
}

// The largest share of a visible item that another covers.
static double worstOverlap(const QList<QRectF>& frames)
{
    // Starting from 0 makes fewer than two frames count as no overlap.
    double worst = 0;
    for (int a = 0; a < frames.size(); ++a) {
        for (int b = a + 1; b < frames.size(); ++b) {
            const QRectF both = frames[a] & frames[b];
            // The shared area is measured against the smaller frame, so that a small item hidden
            // behind the enlarged one counts in full. If 30 by 20 of a 60 by 40 item is covered,
            // the share is 600 / 2400 = 0.25; against a 150 by 100 frame it would be a mere 0.04.
            const double smaller = std::min(frames[a].width() * frames[a].height(),
                                            frames[b].width() * frames[b].height());
            worst = std::max(worst, both.width() * both.height() / smaller);
        }
    }
    return worst;
}

// Turned step by step once round, the ring shows its items apart, settled
// (with the enlarged one) and mid-glide, and every family comes to the
// reading point.
TEST_F(WheelScreenTest, TheRingShowsDistinctItemsAndTurningReachesEveryFamily)
{
    // The kiosk's own wheel picture, whose size sets the ring's.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIVO_RESOURCES "/fragrancewheel.svg"), bundleFile("fragrancewheel.svg")));
    // The picture is copied before this call so that it is there when the wheel screen is built.
    KivoWheelViewController* wheel = openWheel();
    ASSERT_NE(wheel, nullptr);
    WheelScrollViewManager* w = wheel->fragranceWheelImageView();
    QSet<qint64> families;
    // 42 steps of 9 degrees make 378, a little over a full turn. A step is much narrower than a
    // segment of about 25.7 degrees, so none is jumped over.
    for (int step = 0; step < 42; ++step) {
        // Nine degrees clockwise, slowly enough not to glide, on the part of
        // the wheel that shows.
        QTest::mousePress(w, Qt::LeftButton, {}, onWheel(w, -12, 260));
        for (int i = 1; i <= 6; ++i) {
            QTest::mouseMove(w, onWheel(w, -12 + 1.5 * i, 260), 60);
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, onWheel(w, -3, 260), 10);
        processEvents(0);
        ASSERT_FALSE(w->isGliding());
        // The frames use the displayed transforms, so running animations are completed before the
        // settled ring is measured.
        w->finishAnimations();
        const QList<QRectF> frames = visibleItemFrames(w);
        EXPECT_GE(frames.size(), 9) << "step " << step;
        EXPECT_LE(worstOverlap(frames), 0.25) << "settled, step " << step;
        families.insert(FamilyPalette::familyForSegment(w->engine().segment())->familyId);
    }
    // Segments 0 and 14 share family 4, and the set counts it once.
    EXPECT_EQ(families.size(), 14);

    // A flick: while it glides no two items cover each other by more than a
    // quarter either.
    QTest::mousePress(w, Qt::LeftButton, {}, onWheel(w, 20, 260));
    QTest::mouseMove(w, onWheel(w, 5, 260), 10);
    QTest::mouseMove(w, onWheel(w, -10, 260), 10);
    QTest::mouseRelease(w, Qt::LeftButton, {}, onWheel(w, -10, 260), 10);
    ASSERT_TRUE(w->isGliding());
    int looks = 0;
    // The limit of 400 looks ends the loop even if the glide does not stop.
    while (w->isGliding() && looks < 400) {
        EXPECT_LE(worstOverlap(visibleItemFrames(w)), 0.25) << "mid-glide, look " << looks;
        // Gives the event loop up to 5 ms, in which the glide can advance between two looks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ++looks;
    }
    EXPECT_GT(looks, 0);
}
