// The shell's screens on Qt's offscreen platform: links, the kiosk timeout,
// the bar, the intro and home screens and the catalogue update alert.
#include "platform/core/DateStyle.h"
#include "shell/KivoAppDelegate.h"
#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/NetworkActivity.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "screenbase/Handoff.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"
#include "store/Notifications.h"
#include "tests/app/ShellTestSupport.h"

#include <QDate>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

namespace kivo {
namespace {

using test::ShellEnvironment;

// A screen of the later subsystems: derives from the base, keeps the base's
// home button.
class PlainScreen : public KivoBaseViewController, public FragranceReceiver {
public:
    using KivoBaseViewController::KivoBaseViewController;
    // Holds whatever setFragrance was last given; it stays null until then.
    FragrancePtr given;
    void setFragrance(FragrancePtr fragrance) override { given = std::move(fragrance); }
};

// Each test sets navigation_ itself instead of leaving it to SetUp, so that it can write its own
// configuration before the kiosk is made and launched.
class ScreensTest : public ShellEnvironment {
protected:
    // The intro screen is the root of the stack, so it is found here even while other screens lie
    // above it. An empty stack or a root of another class gives null; navigation_ itself must be
    // set first.
    KivoIntroViewController* intro() const
    {
        return qobject_cast<KivoIntroViewController*>(navigation_->viewControllers().value(0));
    }
    // Goes to the home screen as a user would, by clicking the go button, so the intro must be the
    // top screen when this is called. Returns null when the click did not bring up the home
    // screen, which is why callers assert the result.
    KivoHomeViewController* openHome()
    {
        QTest::mouseClick(intro()->goButton(), Qt::LeftButton);
        processEvents(0);
        return qobject_cast<KivoHomeViewController*>(navigation_->topViewController());
    }
    // The launched kiosk, with the plain screen among its screens.
    NavigationController* launch()
    {
        // The screen is registered after the base launch because that call replaces a kiosk
        // launched earlier, and a registration made on the old one would go with it. It only has
        // to be there before a test instantiates "test_plain_view".
        NavigationController* navigation = ShellEnvironment::launch();
        services().registerScreen<PlainScreen>("test_plain_view");
        return navigation;
    }
    // Borrowed from the kiosk, which TearDown destroys; null until the test has launched.
    NavigationController* navigation_ = nullptr;
};

TEST_F(ScreensTest, ProductLinksLookUpTheSecondPieceOfTheQuery)
{
    // The value looked up is what follows the first "=", up to the next one. "a=b=c" gives "b",
    // which finds product B-7, so part of a product id is enough and letter case does not count.
    // "12345" without "=" has no second piece: nothing is looked up, no alert appears and the
    // stack returns to the intro.
    navigation_ = launch();
    struct Case {
        const char* name;
        const char* link;
        QList<qint64> matches;
        bool alert;
        bool toRoot;
    } const cases[] = {
        {"code", "kivo://product?code=12345", {1}, false, false},
        {"second_piece", "kivo://product?a=b=c", {2}, false, false},
        {"no_equals", "kivo://product?12345", {}, false, true},
        {"no_query", "kivo://product", {}, false, true},
        {"no_match", "kivo://product?code=99999", {}, true, true},
    };
    // Each round starts with intro and home on the stack, so the two outcomes differ in size: a
    // details page makes it 3, a return to the root makes it 1.
    for (const Case& c : cases) {
        ASSERT_NE(openHome(), nullptr) << c.name;
        ASSERT_EQ(navigation_->viewControllers().size(), 2) << c.name;
        // The link counts as handled even when it carries no code or matches nothing.
        EXPECT_TRUE(kiosk_->delegate()->handleOpenURL(QUrl(QString::fromLatin1(c.link)))) << c.name;
        processEvents(0);
        // The empty lists expected after the second case also show that matches of an earlier link
        // do not linger.
        QList<qint64> ids;
        for (const FragrancePtr& f : kiosk_->delegate()->linkedFragrances()) {
            ids << f->fragranceId;
        }
        EXPECT_EQ(ids, c.matches) << c.name;
        // A match opens its details page above the home screen.
        EXPECT_EQ(navigation_->viewControllers().size(), c.toRoot ? 1 : 3) << c.name;
        Alert* alert = Alert::current();
        EXPECT_EQ(alert != nullptr, c.alert) << c.name;
        if (alert != nullptr) {
            EXPECT_EQ(alert->title(), "No Matching Fragrance");
            EXPECT_EQ(alert->message(),
                      "Unfortuantely we were unable to find the matching fragrance, why not try our search?");
            EXPECT_EQ(alert->buttonTitles(), QStringList{"OK"});
            EXPECT_EQ(alert->tag(), 99);
            alert->tapButton("OK");
        }
        // Leaves the intro on top again, since the next round's openHome clicks its button. After
        // a case that already went to the root this changes nothing.
        navigation_->popToRootViewController(Animated::No);
        processEvents(0);
    }
}

TEST_F(ScreensTest, TimeoutIsArmedByAppearingAndDisappearingOnly)
{
    // Must come before launch, so that the first screen to appear already finds the timeout. The
    // map replaces the whole configuration written in SetUp, retailer included.
    writeConfig({{"home_page_timeout", 30.0}, {"languages", QVariantList{"en"}}});
    navigation_ = launch();
    ASSERT_TRUE(services().timeout().isArmed());
    EXPECT_EQ(services().timeout().screen(), intro());
    EXPECT_DOUBLE_EQ(services().timeout().interval(), 30.0);

    // On the intro screen the timeout fires without effect.
    services().timeout().fireNow();
    processEvents(0);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);

    // The count only has meaning as a difference, so it is read just before the step under test.
    quint64 armed = services().timeout().armCount();
    KivoHomeViewController* home = openHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(services().timeout().armCount(), armed + 2);  // intro leaves, home appears
    EXPECT_EQ(services().timeout().screen(), home);

    // Taps and keys within a screen do not re-arm it.
    armed = services().timeout().armCount();
    QTest::mouseClick(home->view(), Qt::LeftButton, {}, QPoint(2, 2));  // between the buttons
    QTest::keyClick(home->view(), Qt::Key_A);
    processEvents(0);
    EXPECT_EQ(services().timeout().armCount(), armed);

    // A screen above home goes back to home when the timeout fires.
    navigation_->pushViewController(services().storyboard().instantiateViewController("test_plain_view"),
                                    Animated::No);
    processEvents(0);
    // The same two steps as before: home leaves and the plain screen appears, each arming once.
    EXPECT_EQ(services().timeout().armCount(), armed + 2);
    EXPECT_NE(services().timeout().screen(), home);
    // With intro, home and plain on the stack, firing removes only the plain screen; it does not
    // go on to the intro.
    services().timeout().fireNow();
    processEvents(0);
    EXPECT_EQ(navigation_->topViewController(), home);
}

TEST_F(ScreensTest, TheTimerReallyFiresAfterTheConfiguredTime)
{
    // Short enough to run out well within the 2000 ms wait below.
    writeConfig({{"home_page_timeout", 0.05}});
    navigation_ = launch();
    KivoHomeViewController* home = openHome();
    ASSERT_NE(home, nullptr);
    navigation_->pushViewController(services().storyboard().instantiateViewController("test_plain_view"),
                                    Animated::No);
    processEvents(0);
    // Proves that the push took effect before the timer ran out. Without it, a push that failed
    // would leave home on top and the wait below would pass at once.
    ASSERT_NE(navigation_->topViewController(), home);
    EXPECT_TRUE(waitUntil([&] { return navigation_->topViewController() == home; }, 2000));
}

TEST_F(ScreensTest, ScreensReportTheirNamesAndTheBarShowsNetworkActivity)
{
    navigation_ = launch();
    ASSERT_NE(openHome(), nullptr);
    QFile hits(documentsFile("analytics.jsonl"));
    ASSERT_TRUE(hits.open(QIODevice::ReadOnly));
    const QByteArray text = hits.readAll();
    EXPECT_TRUE(text.contains(R"("screen":"Intro")"));
    EXPECT_TRUE(text.contains(R"("screen":"Home")"));
    // A text that is missing has index -1, which would pass as the smaller one; the two contains
    // checks above rule that out.
    EXPECT_LT(text.indexOf(R"("screen":"Intro")"), text.indexOf(R"("screen":"Home")"));

    NavigationBar* bar = navigation_->navigationBar();
    // The bar may follow the transfer only once the event loop runs, hence the waits. The start is
    // paired with an end because the activity is reached through static calls, not through this
    // test's kiosk.
    NetworkActivity::transferStarted();
    EXPECT_TRUE(waitUntil([bar] { return bar->isActivityIndicatorVisible(); }));
    NetworkActivity::transferEnded();
    EXPECT_TRUE(waitUntil([bar] { return !bar->isActivityIndicatorVisible(); }));
}

TEST_F(ScreensTest, MinimisingTheWindowIsGoingToTheBackground)
{
    navigation_ = launch();
    // Declared before the observer, whose callback refers to it: locals are destroyed in reverse
    // order, so the counter outlives the token.
    std::atomic<int> shutdowns{0};
    ObserverToken observer(NotificationCenter::defaultCenter().addObserver(
        kDatabaseShutdownNotification, [&shutdowns](const QVariant&) { ++shutdowns; }));
    kiosk_->delegate()->window()->showMinimized();
    EXPECT_TRUE(waitUntil([&] { return shutdowns == 1; }));
}

TEST_F(ScreensTest, WithoutTheSettingNoTimeoutIsArmed)
{
    // SetUp's configuration has only a retailer and languages, no "home_page_timeout".
    navigation_ = launch();
    openHome();
    // By now the intro has appeared and left and home has appeared, the moments that arm the
    // timeout when it is configured.
    EXPECT_FALSE(services().timeout().isArmed());
}

TEST_F(ScreensTest, HomeAndIntroHaveNoHomeOrShareButton)
{
    navigation_ = launch();
    KivoHomeViewController* home = openHome();
    ASSERT_NE(home, nullptr);
    // The casts give both list elements one type, which the braced list needs.
    for (KivoBaseViewController* screen : {static_cast<KivoBaseViewController*>(intro()),
                                           static_cast<KivoBaseViewController*>(home)}) {
        EXPECT_TRUE(screen->navigationItem()->rightItems().isEmpty());
        screen->addShareButton();
        // On these two screens adding a share button is a call without effect, not an error.
        EXPECT_EQ(screen->shareButtonItem(), nullptr);
        EXPECT_TRUE(screen->navigationItem()->rightItems().isEmpty());
    }
    EXPECT_TRUE(navigation_->isNavigationBarHidden() == false);

    // Any other screen has the home button; the share button goes 40 points inside it.
    navigation_->pushViewController(services().storyboard().instantiateViewController("test_plain_view"),
                                    Animated::No);
    processEvents(0);
    auto* plain = static_cast<KivoBaseViewController*>(navigation_->topViewController());
    plain->addShareButton();
    const QList<QWidget*> items = plain->navigationItem()->rightItems();
    // The list runs from the outer edge inwards: home button, a 40 point spacer, share button.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->objectName(), "homeButton");
    EXPECT_EQ(items[1]->width(), 40);
    EXPECT_EQ(items[2], plain->shareButtonItem());
    EXPECT_EQ(navigation_->navigationBar()->tintColor(), QColor(Qt::white));
    EXPECT_EQ(navigation_->navigationBar()->barTintColor(), QColor(Qt::black));
    QTest::mouseClick(static_cast<QPushButton*>(items[0]), Qt::LeftButton);
    processEvents(0);
    EXPECT_EQ(navigation_->topViewController(), home);
}

TEST_F(ScreensTest, LowerButtonsAre444PointsOnAScreen1024PointsHigh)
{
    // No launch here: services() makes a kiosk without starting it, and the screen is shown on its
    // own.
    services().setScreenSize(QSize(768, 1024));
    auto home = services().storyboard().instantiate<KivoHomeViewController>("home_view");
    ASSERT_NE(home, nullptr);
    QWidget* view = home->view();
    view->resize(768, 960);
    view->show();
    // Lets the layout run, so that the geometry read below is final.
    processEvents(0);
    // The constraint stays at 444 after the screen size changes, so it is settled when the view is
    // set up. It follows the screen's height of 1024, not the view's own 960.
    services().setScreenSize(QSize(1024, 768));
    EXPECT_EQ(home->lowerButtonHeightConstraint(), 444);
    for (QPushButton* button : {home->scentButton(), home->styleButton(), home->brandButton()}) {
        EXPECT_EQ(button->height(), 444) << button->objectName().toStdString();
    }
    // Titles pinned to the bottom sit 60 points above it, the others 60 below the top.
    const auto* match = home->matchButton()->findChild<QLabel*>("titleLabel");
    const auto* scent = home->scentButton()->findChild<QLabel*>("titleLabel");
    ASSERT_TRUE(match && scent);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so 1 is
    // added to get the edge. In a button 300 high that edge would lie at 240.
    EXPECT_EQ(match->geometry().bottom() + 1, home->matchButton()->height() - 60);
    EXPECT_EQ(scent->geometry().top(), 60);
    EXPECT_EQ(scent->geometry().left(), 40);
    // The 80 is the left margin of 40 and an equal one on the right.
    EXPECT_EQ(scent->width(), home->scentButton()->width() - 80);
    // The labels show with their button, also on a button already on screen.
    for (const QLabel* label : home->view()->findChildren<QLabel*>("titleLabel")) {
        EXPECT_TRUE(label->isVisible()) << label->text().toStdString();
    }
    // A stack widget with a parent: it is declared after home, so it is destroyed first and leaves
    // the view before the view deletes its children.
    QPushButton extra(home->view());
    extra.setGeometry(0, 0, 300, 300);
    extra.show();
    // Qt keeps a child hidden when it is added to a parent already on screen, until it is shown
    // explicitly. The button is therefore shown first, and configureButton has to show the labels
    // itself.
    home->configureButton(&extra, "Title", "Body", 60, true);
    EXPECT_TRUE(extra.findChild<QLabel*>("titleLabel")->isVisible());
    EXPECT_TRUE(extra.findChild<QLabel*>("bodyLabel")->isVisible());
}

TEST_F(ScreensTest, LanguageButtonsFollowTheConfiguredOrderOnce)
{
    writeConfig({{"languages", QVariantList{"nl", "es", "en"}}});
    navigation_ = launch();
    // Reads the layout rather than the child widgets, since the layout's order is the one on
    // screen. It is read anew on each call.
    auto buttons = [&] {
        QList<int> tags;
        QLayout* row = intro()->languageStackView()->layout();
        for (int i = 0; i < row->count(); ++i) {
            tags << KivoBaseViewController::tagOf(row->itemAt(i)->widget());
        }
        return tags;
    };
    // Three configured languages give two buttons here.
    EXPECT_EQ(buttons(), (QList<int>{104, 101}));
    EXPECT_NE(intro()->languageStackView()->findChild<QPushButton*>("language_104"), nullptr);
    EXPECT_EQ(intro()->languageStackView()->findChild<QPushButton*>("language_104")->size(), QSize(41, 41));
    ASSERT_NE(openHome(), nullptr);
    // Makes the intro appear a second time; buttons added again on each appearance would give four
    // tags instead of two.
    navigation_->popViewController(Animated::No);
    processEvents(0);
    EXPECT_EQ(buttons(), (QList<int>{104, 101}));
}

TEST_F(ScreensTest, ALanguageTapChangesTheIntroAtOnceAndTheHomeScreenNext)
{
    navigation_ = launch();
    // The footer's "%d" becomes the current year, and the title's "%@" the retailer in capitals:
    // "Parfumerie Lys" turns "WELCOME TO %@" into "WELCOME TO PARFUMERIE LYS".
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(intro()->titleLabel()->text(), "WELCOME TO PARFUMERIE LYS");
    EXPECT_EQ(intro()->broughtToYouLabel()->text(), "© " + year + " Kivo");

    // No events are processed after the click, so the texts must change within the tap itself.
    QTest::mouseClick(intro()->view()->findChild<QPushButton*>("language_102"), Qt::LeftButton);
    EXPECT_EQ(LanguageUtil::userLanguage(), "fr");
    EXPECT_EQ(intro()->titleLabel()->text(), "BIENVENUE CHEZ PARFUMERIE LYS");
    EXPECT_TRUE(intro()->bodyLabel()->text().contains("Trouvez le parfum qui vous ressemble."));
    EXPECT_EQ(intro()->goButton()->text(), "Commencer");
    EXPECT_EQ(intro()->broughtToYouLabel()->text(), "© " + year + " Kivo France");
    EXPECT_EQ(intro()->navigationItem()->backTitle(), "Retour");
    // The choice is stored, not held in memory.
    UserDefaults::standard().reload();
    // The list holds "fr" alone: the choice replaces the "en" stored by SetUp and is not put in
    // front of it.
    EXPECT_EQ(UserDefaults::standard().stringListForKey("AppleLanguages"), QStringList{"fr"});

    KivoHomeViewController* home = openHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->matchButton()->findChild<QLabel*>("titleLabel")->text(), "MON PARFUM PRÉFÉRÉ");

    // A sender that is no language button stores nothing.
    intro()->selectLanguage(home->matchButton());
    EXPECT_EQ(LanguageUtil::userLanguage(), "fr");
}

TEST_F(ScreensTest, FooterDoubleTapShowsAppDetailsAndASingleTapNothing)
{
    navigation_ = launch();
    QLabel* footer = intro()->broughtToYouLabel();
    QTest::mouseClick(footer, Qt::LeftButton);
    processEvents(0);
    EXPECT_EQ(Alert::current(), nullptr);

    QTest::mouseDClick(footer, Qt::LeftButton);
    processEvents(0);
    Alert* alert = Alert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "App Details");
    // The date is the createdon text of the client_profile row, not the number in data_update.
    EXPECT_EQ(alert->message(), "Build number: " + Bundle::versionString() + "\nLast DB Update: 2026-12-01 09:30");
    EXPECT_EQ(alert->buttonTitles(), QStringList{"OK"});
    alert->tapButton(0);
}

TEST_F(ScreensTest, TwoReplacedNotificationsShowOneDatabaseUpdatedAlert)
{
    std::atomic<int> exitStatus{-1};
    navigation_ = launch();
    // Stands in for ending the process, so the test survives the restart. It is set after launch
    // because kiosk_ is null before; -1 means it has not been called.
    kiosk_->setExitHandler([&exitStatus](int status) { exitStatus = status; });
    ASSERT_NE(openHome(), nullptr);

    std::thread installer([] {
        NotificationCenter::defaultCenter().post(kDatabaseReplacedNotification);
        NotificationCenter::defaultCenter().post(kDatabaseReplacedNotification);
    });
    // Both posts finish before this thread runs its event loop again, so posting must not wait for
    // the main thread.
    installer.join();
    ASSERT_TRUE(waitUntil([] { return Alert::current() != nullptr; }));
    // Gives a second alert time to appear before the boxes are counted.
    processEvents(20);
    int shown = 0;
    // Alert::current() names one alert at most, so the widgets are counted instead. Visibility is
    // taken relative to the canvas, so hidden boxes do not count.
    for (QWidget* box : navigation_->canvas()->findChildren<QWidget*>("alertView")) {
        shown += box->isVisibleTo(navigation_->canvas()) ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    Alert* alert = Alert::current();
    EXPECT_EQ(alert->title(), "Database Updated");
    EXPECT_EQ(alert->message(), "The database for this app has been updated and the app needs to restart to use it. "
                                "Please tap 'OK' and then restart the app.");
    // Showing the prompt must not end the app; only the tap on OK does, with status 1 and before
    // tapButton returns.
    EXPECT_EQ(exitStatus, -1);
    ASSERT_TRUE(alert->tapButton("OK"));
    EXPECT_EQ(exitStatus, 1);
}

TEST_F(ScreensTest, TheRestartPromptWaitsForAnotherAlertAndThenShowsOnce)
{
    std::atomic<int> exitStatus{-1};
    navigation_ = launch();
    kiosk_->setExitHandler([&exitStatus](int status) { exitStatus = status; });
    ASSERT_NE(openHome(), nullptr);
    // Alert::show takes ownership, so the test reaches this alert through Alert::current() from
    // then on.
    auto other = std::make_unique<Alert>(QStringLiteral("No Matching Fragrance"), QStringLiteral("try our search"));
    other->addButton(QStringLiteral("OK"));
    ASSERT_NE(Alert::show(std::move(other)), nullptr);

    std::thread installer([] {
        NotificationCenter::defaultCenter().post(kDatabaseReplacedNotification);
        NotificationCenter::defaultCenter().post(kDatabaseReplacedNotification);
    });
    installer.join();
    // Time enough for the prompt to push the first alert aside, if it did not wait its turn.
    processEvents(20);
    ASSERT_NE(Alert::current(), nullptr);
    EXPECT_EQ(Alert::current()->title(), "No Matching Fragrance");

    ASSERT_TRUE(Alert::current()->tapButton("OK"));
    // The null check comes first because there may be no current alert between the first one
    // closing and the prompt showing.
    ASSERT_TRUE(waitUntil([] { return Alert::current() != nullptr && Alert::current()->isShowing(); }));
    Alert* prompt = Alert::current();
    EXPECT_EQ(prompt->title(), "Database Updated");
    processEvents(20);
    int shown = 0;
    for (QWidget* box : navigation_->canvas()->findChildren<QWidget*>("alertView")) {
        shown += box->isVisibleTo(navigation_->canvas()) ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(prompt->tapButton("OK"));
    EXPECT_EQ(exitStatus, 1);
    processEvents(20);
    // Two notifications were posted, so a second prompt held back behind the first would surface
    // here.
    EXPECT_EQ(Alert::current(), nullptr);
}

}  // namespace
}  // namespace kivo
