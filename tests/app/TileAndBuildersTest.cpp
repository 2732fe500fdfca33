// The fragrance tile and the screen base's builders: the tappable tile for a
// recommendation, the image button and the push of a details screen.
#include "shell/KivoAppDelegate.h"
#include "screenbase/Handoff.h"
#include "screenbase/KivoBaseViewController.h"
#include "home/KivoHomeViewController.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "platform/core/Documents.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "search/KivoSearchViewController.h"
#include "store/FragranceManager.h"
#include "sync/LogManager.h"
#include "tests/app/ShellTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kivo {
namespace {

using test::ShellEnvironment;

class TileTest : public ShellEnvironment {
protected:
    // Each call makes a new object, but the id 42, the name and the picture name stay the same.
    // Two results therefore differ only in gender and markers, which matters where a test counts
    // picture requests.
    static FragrancePtr fragrance(qint64 genderId, bool isNew, bool online)
    {
        auto f = std::make_shared<Fragrance>();
        f->fragranceId = 42;
        f->name = QStringLiteral("Iris Poudré");
        f->genderId = genderId;
        f->newFragrance = isNew;
        f->onlineOnly = online;
        f->largeImage = QStringLiteral("iris.jpg");
        return f;
    }
    static BrandPtr brand()
    {
        auto b = std::make_shared<Brand>();
        b->brandName = QStringLiteral("Maison Lumière");
        return b;
    }
};

TEST_F(TileTest, GenderIconsAndMarkerLines)
{
    // One tile serves all the cases in turn, as a reused cell would, so anything left over from
    // the case before shows up as a failure.
    KivoNewFragranceCollectionViewCell tile;
    tile.resize(256, 320);
    struct Case {
        const char* name;
        qint64 genderId;
        bool isNew;
        bool online;
        const char* icon;
        QString marker;
    } const cases[] = {
        {"female_new", 1, true, false, "female", QStringLiteral("New")},
        {"male_online", 2, false, true, "male", QStringLiteral("Online only")},
        {"zero_both", 0, true, true, "unisex_shared", QStringLiteral("New  \u2022  Online only")},
        {"three_neither", 3, false, false, "unisex_shared", QStringLiteral("")},
        // Reused after a marker: the line is empty again, not the previous one.
        {"reused_neither", 1, false, false, "female", QStringLiteral("")},
    };
    for (const Case& c : cases) {
        tile.setFragrance(fragrance(c.genderId, c.isNew, c.online));
        tile.setBrand(brand());
        // Called directly because no event loop runs here to deliver a layout pass.
        tile.layoutSubviews();
        EXPECT_EQ(Image::nameOf(tile.genderImageView()), c.icon) << c.name;
        EXPECT_EQ(tile.onlineLabel()->text(), c.marker) << c.name;
        EXPECT_EQ(tile.fragranceNameLabel()->text(), "Iris Poudré") << c.name;
        EXPECT_EQ(tile.brandLabel()->text(), "Maison Lumière") << c.name;
    }
}

TEST_F(TileTest, MarkersFollowTheLanguageChosenWhileTheKioskRuns)
{
    // The kiosk started in English; the customer then chose French, and
    // later a customer chose English again: each layout pass reads the
    // language anew.
    KivoNewFragranceCollectionViewCell tile;
    tile.resize(256, 320);
    tile.setFragrance(fragrance(1, true, true));
    tile.setBrand(brand());
    for (const auto& [language, marker] : {std::pair("fr", "Nouveau  \u2022  En ligne"),
                                           std::pair("en", "New  \u2022  Online only")}) {
        LanguageUtil::setUserLanguage(QString::fromLatin1(language));
        // The fragrance and brand are not set again, so only this pass can bring in the new
        // language.
        tile.layoutSubviews();
        // The markers are narrow literals holding a bullet, so they are read as UTF-8; reading
        // them as Latin-1 would turn the bullet into several wrong characters.
        EXPECT_EQ(tile.onlineLabel()->text(), QString::fromUtf8(marker)) << language;
    }
}

TEST_F(TileTest, BottlePictureComesFromTheImageStoreOrStaysEmpty)
{
    KivoNewFragranceCollectionViewCell tile;
    tile.resize(256, 320);
    tile.setFragrance(fragrance(2, false, false));
    tile.setBrand(brand());
    // With no provider set the picture stays null, while the name is filled in by the setters
    // alone, before layoutSubviews is called here.
    ASSERT_TRUE(tile.fragranceImageView()->pixmap().isNull());
    EXPECT_EQ(tile.fragranceNameLabel()->text(), "Iris Poudré");

    // The colour depends on the picture name, so a red bottle shows that the provider was given
    // this tile's fragrance; any other would come out blue.
    tile.setLargeImageProvider([](const Fragrance& f) {
        QPixmap picture(100, 200);
        picture.fill(f.largeImage == "iris.jpg" ? Qt::red : Qt::blue);
        return picture;
    });
    // The provider arrived after the fragrance, so this pass has to fetch the picture that was
    // lacking until now.
    tile.layoutSubviews();
    const QPixmap shown = tile.fragranceImageView()->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The picture is scaled to the frame, so the sample point is taken from the size shown and not
    // from the 100 x 200 source.
    EXPECT_EQ(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    EXPECT_EQ(Image::nameOf(tile.fragranceImageView()), "iris.jpg");
}

TEST_F(TileTest, BottlePictureIsAskedForOncePerFragrance)
{
    int asked = 0;
    KivoNewFragranceCollectionViewCell tile;
    tile.setLargeImageProvider([&asked](const Fragrance&) {
        ++asked;
        QPixmap picture(100, 200);
        picture.fill(Qt::red);
        return picture;
    });
    tile.resize(256, 320);
    tile.setFragrance(fragrance(1, false, false));
    tile.setBrand(brand());
    // A second size and another layout pass must reuse the picture already fetched: the count
    // stays at 1 although the picture is scaled anew.
    tile.resize(200, 300);
    tile.layoutSubviews();
    EXPECT_EQ(asked, 1);
    // The picture follows the new size.
    const QSize frame = tile.fragranceImageView()->size();
    const QSize shown = tile.fragranceImageView()->pixmap().size();
    // The expected size keeps the 1:2 shape of the source inside the frame; a frame of 200 x 150,
    // for example, would give 75 x 150.
    EXPECT_EQ(shown, QSize(100, 200).scaled(frame, Qt::KeepAspectRatio));

    tile.setFragrance(fragrance(2, false, false));
    // The new fragrance has the same id 42 as the first, yet it is asked for again, and before any
    // further layoutSubviews call. Setting a fragrance is what starts a request, not a change of
    // id.
    EXPECT_EQ(asked, 2);
}

class BuildersTest : public ShellEnvironment {
protected:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
    }
    // A screen of a later subsystem that watches its builders' taps.
    class Host : public KivoBaseViewController {
    public:
        using KivoBaseViewController::KivoBaseViewController;
        QList<int> tapped;
        // Records the tag instead of acting on it, so a test can compare the last step of a tap
        // with the number it gave the builder.
        void buttonTapped(QWidget* view) override { tapped << tagOf(view); }
    };
};

TEST_F(BuildersTest, TappableTileForARecommendation)
{
    Host host(services());
    // The tile takes its width from this view and not from the button, so the 1024 here decides
    // the geometry expected below.
    host.view()->resize(1024, 704);
    host.view()->show();
    Recommendation recommendation;
    // Only the id is filled in; the builder finds the fragrance and its brand in the catalogue
    // from it.
    recommendation.recommendationFragranceId = 2;
    QPushButton* button =
        host.configureFragranceCell(KivoNewFragranceCollectionViewCell::layoutResource(), recommendation, 7);
    // The button comes without a parent, and this hands it to the host's view, which then deletes
    // it. Giving a widget a parent also hides it, so show() has to come afterwards.
    button->setParent(host.view());
    button->setGeometry(0, 0, 400, 300);
    button->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(KivoBaseViewController::tagOf(button), 7);
    auto* tile = button->findChild<KivoNewFragranceCollectionViewCell*>();
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->fragrance() && tile->brand());
    EXPECT_EQ(tile->fragrance()->name, "Cedar Noir");
    EXPECT_EQ(tile->brand()->brandName, "Atelier Nord");
    // The tile is 1024 / 4 = 256 wide, and (400 - 256) / 2 = 72 centres it in the 400 wide button.
    EXPECT_EQ(tile->geometry(), QRect(72, 0, 256, 300));  // a quarter of 1024, centred, full height
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(host.tapped, QList<int>{7});

    // The fragrance follows the customer's language.
    LanguageUtil::setUserLanguage("fr");
    // The name is looked up while the tile is being built, so the test builds a second button
    // after the change of language.
    QPushButton* french =
        host.configureFragranceCell(KivoNewFragranceCollectionViewCell::layoutResource(), recommendation, 8);
    EXPECT_EQ(french->findChild<KivoNewFragranceCollectionViewCell*>()->fragrance()->name, "Cèdre Noir");
    // This button was never given a parent, so the test has to delete it itself.
    delete french;
}

TEST_F(BuildersTest, ImageButtonCaptions)
{
    Host host(services());
    host.view()->show();
    QPushButton* button = host.buildImageButton("button_scent", "Woody notes", "see all", 3, QColor(Qt::white));
    button->setParent(host.view());
    button->setGeometry(0, 0, 300, 300);
    button->show();
    QCoreApplication::processEvents();
    auto* image = button->findChild<QLabel*>("buttonImageView");
    auto* label = button->findChild<QLabel*>("label");
    auto* title = button->findChild<QLabel*>("titleLabel");
    ASSERT_TRUE(image && label && title);
    EXPECT_EQ(image->geometry(), QRect(0, 0, 300, 300));
    // Only the lower caption is put in capitals; the title keeps its own case.
    EXPECT_EQ(label->text(), "SEE ALL");
    EXPECT_EQ(title->text(), "Woody notes");
    EXPECT_EQ(label->x(), 32);
    // A margin of 32 on each side leaves 236 of the button's 300.
    EXPECT_EQ(label->width(), 300 - 64);
    // The caption's centre lies 40 above the button's middle, near y 110. The tolerance of 1 takes
    // up the rounding of QRect::center().
    EXPECT_NEAR(label->geometry().center().y(), 150 - 40, 1);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the true lower edge; from
    // there a gap of 32 leads to the caption.
    EXPECT_EQ(title->geometry().bottom() + 1 + 32, label->y());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(host.tapped, QList<int>{3});
}

TEST_F(BuildersTest, PushingARecommendedFragranceLogsItAndOpensItsDetails)
{
    NavigationController* navigation = launch();
    auto* intro = static_cast<KivoBaseViewController*>(navigation->topViewController());
    Recommendation recommendation;
    recommendation.recommendationFragranceId = 3;
    intro->pushNewFragranceView(recommendation);
    QCoreApplication::processEvents();
    auto* details = dynamic_cast<KivoFragranceDetailsViewController*>(navigation->topViewController());
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->fragrance());
    EXPECT_EQ(details->fragrance()->fragranceId, 3);
    const auto records = LogManager::readRecords(Documents::filePath(LogManager().todayLogFilename()));
    ASSERT_TRUE(records.has_value());
    // Exactly one record: opening the details page adds none of its own beside the one for the
    // push.
    ASSERT_EQ(records->size(), 1);
    const QVariantMap record = records->first().toMap();
    EXPECT_EQ(record.value("EntityID").toLongLong(), 3);
    EXPECT_EQ(record.value("ActionType").toInt(), 5);

    // A recommendation of a fragrance the catalogue lacks opens nothing.
    recommendation.recommendationFragranceId = 999;
    details->pushNewFragranceView(recommendation);
    QCoreApplication::processEvents();
    // The same screen is still on top, so the unknown id pushed nothing over it.
    EXPECT_EQ(navigation->topViewController(), details);

    // Nor does one from a screen on no navigation stack; neither is logged.
    std::unique_ptr<ViewController> lone =
        services().storyboard().instantiateViewController(QStringLiteral("fragrance_detail_view"));
    auto* loneScreen = dynamic_cast<KivoBaseViewController*>(lone.get());
    ASSERT_NE(loneScreen, nullptr);
    // Id 3 did open its details above, so here only the lack of a navigation stack can hold the
    // push back.
    recommendation.recommendationFragranceId = 3;
    loneScreen->pushNewFragranceView(recommendation);
    QCoreApplication::processEvents();
    EXPECT_EQ(LogManager::readRecords(Documents::filePath(LogManager().todayLogFilename()))->size(), 1);
}

TEST_F(BuildersTest, HomeButtonsOpenTheSearchInTheirMode)
{
    NavigationController* navigation = launch();
    auto* intro = navigation->topViewController()->view()->findChild<QPushButton*>("goButton");
    QTest::mouseClick(intro, Qt::LeftButton);
    auto* home = qobject_cast<KivoHomeViewController*>(navigation->topViewController());
    ASSERT_NE(home, nullptr);
    // The match button comes last with mode 0, after the scent button has left 2 behind, so its
    // tap has to set the mode; a starting value of 0 could not pass for it.
    const struct {
        QPushButton* button;
        int mode;
    } taps[] = {{home->brandButton(), 1}, {home->scentButton(), 2}, {home->matchButton(), 0}};
    for (const auto& tap : taps) {
        QTest::mouseClick(tap.button, Qt::LeftButton);
        auto* search = dynamic_cast<KivoSearchViewController*>(navigation->topViewController());
        ASSERT_NE(search, nullptr) << tap.mode;
        EXPECT_EQ(search->searchType(), tap.mode);
        EXPECT_EQ(home->searchType(), tap.mode);
        // Home has to be on top again before the next tap, and popping without animation leaves no
        // transition to wait for.
        navigation->popViewController(Animated::No);
        QCoreApplication::processEvents();
    }
}

TEST_F(BuildersTest, AMatchedProductLinkOpensTheFirstMatchAboveHome)
{
    NavigationController* navigation = launch();
    kiosk_->delegate()->handleOpenURL(QUrl("kivo://product?code=b-"));
    QCoreApplication::processEvents();
    const QList<ViewController*> stack = navigation->viewControllers();
    // The intro, home and the details page. The link puts home in between although the kiosk was
    // still showing the intro.
    ASSERT_EQ(stack.size(), 3);
    // className() names the exact class, where a cast would accept a subclass too.
    EXPECT_STREQ(stack[1]->metaObject()->className(), "kivo::KivoHomeViewController");
    // The kiosk's own details page, given the first match.
    auto* details = dynamic_cast<KivoFragranceDetailsViewController*>(stack[2]);
    ASSERT_TRUE(details && details->fragrance());
    // Id 2 is the fragrance the recommendation test above knows as "Cedar Noir".
    EXPECT_EQ(details->fragrance()->fragranceId, 2);
}

}  // namespace
}  // namespace kivo
