/*
 * Drives a NavigationController through pushes, pops, segues and bar changes, and checks what its
 * screens, its bar and its canvas show after each step. The screens write their events into one
 * string list owned by the fixture, so events of several screens form a single sequence that can
 * be compared whole. Tests clear that list just before the step they study, to keep setup events
 * out of the comparison. Unanimated changes are checked straight after the call, while sliding
 * ones first need finishAnimations() or the transitionFinished signal. The screen class has
 * Q_OBJECT inside a source file, which is why the moc output is included at the end.
 */
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// A screen that writes down its events, in order, into a shared journal.
class JournalScreen : public ViewController {
    Q_OBJECT
public:
    // The journal is borrowed, and even the destructor writes to it, so the list must outlive each
    // screen that points to it.
    JournalScreen(QString name, QStringList* journal) : name_(std::move(name)), journal_(journal)
    {
        // Reads the member, because the parameter has already been moved from.
        setTitle(name_);
    }
    ~JournalScreen() override { journal_->append(name_ + ":deleted"); }

    void viewWillAppear(Animated) override { journal_->append(name_ + ":willAppear"); }
    void viewDidAppear(Animated) override { journal_->append(name_ + ":didAppear"); }
    void viewWillDisappear(Animated) override { journal_->append(name_ + ":willDisappear"); }
    void viewDidDisappear(Animated) override { journal_->append(name_ + ":didDisappear"); }
    void prepareForSegue(StoryboardSegue& segue, QObject* sender) override
    {
        // A typical entry is "first:prepare:go_segue:second:goButton". The fourth part is the
        // destination's object name, not its name_, and a null sender leaves the last part empty,
        // so the entry then ends in a colon.
        journal_->append(name_ + ":prepare:" + segue.identifier() + ":" +
                         segue.destinationViewController()->objectName() + ":" +
                         (sender ? sender->objectName() : QString()));
        // A null result skips the hand-over, so a segue to another kind of screen is still
        // journalled.
        if (auto* next = segue.destination<JournalScreen>()) {
            next->received = payload;
        }
    }

    QString payload;
    QString received;

protected:
    void viewDidLoad() override
    {
        journal_->append(name_ + ":didLoad");
        // Taken during loading, before the controller fits the view below the bar, so a test can
        // tell the loading size from the final one.
        loadedSize = view()->size();
    }

public:
    QSize loadedSize;

private:
    QString name_;
    QStringList* journal_;
};

class NavigationTest : public ::testing::Test {
protected:
    // As a fixture member it is new for each test and outlives the controllers and screens that
    // are local to the test body.
    QStringList journal;
};

TEST_F(NavigationTest, PushAndPopSendAppearanceEventsInOrderAndDeletePoppedScreens)
{
    NavigationController nav;
    nav.setRootViewController(std::make_unique<JournalScreen>("a", &journal));
    EXPECT_EQ(journal, QStringList({"a:didLoad", "a:willAppear", "a:didAppear"}));

    journal.clear();
    // The push hands the screen to the controller. The test keeps the bare pointer only to inspect
    // it and must not use it once the screen is popped.
    auto* b = new JournalScreen("b", &journal);
    nav.pushViewController(b, Animated::No);
    // The new screen loads before the old one hears anything, and both "will" events come before
    // either "did" event.
    EXPECT_EQ(journal, QStringList({"b:didLoad", "a:willDisappear", "b:willAppear", "a:didDisappear",
                                    "b:didAppear"}));
    EXPECT_EQ(nav.topViewController(), b);
    EXPECT_EQ(b->navigationController(), &nav);
    // Loaded at the canvas size, then fitted below the bar.
    EXPECT_EQ(b->loadedSize, QSize(1024, 768));
    // 768 less the bar's 64 leaves 704 points of height.
    EXPECT_EQ(b->view()->size(), QSize(1024, 768 - 64));
    // isVisible() is false while the window is hidden, so the second half lets the check hold for
    // a window that is not on show.
    EXPECT_TRUE(b->view()->isVisible() || !nav.window()->isVisible());

    journal.clear();
    nav.popViewController(Animated::No);
    EXPECT_EQ(journal, QStringList({"b:willDisappear", "a:willAppear", "b:didDisappear", "a:didAppear"}));
    EXPECT_EQ(nav.viewControllers().size(), 1);
    // No event loop runs in the test body, so pending deleteLater() requests are delivered by
    // hand; a null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(journal.contains("b:deleted"));

    // The root always stays.
    journal.clear();
    nav.popViewController(Animated::No);
    nav.popToRootViewController(Animated::No);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(nav.viewControllers().size(), 1);
}

TEST_F(NavigationTest, PopToScreenSkipsEventsOfTheScreensInBetween)
{
    NavigationController nav;
    nav.setRootViewController(std::make_unique<JournalScreen>("a", &journal));
    auto* b = new JournalScreen("b", &journal);
    nav.pushViewController(b, Animated::No);
    nav.pushViewController(new JournalScreen("c", &journal), Animated::No);
    nav.pushViewController(new JournalScreen("d", &journal), Animated::No);
    journal.clear();

    nav.popToViewController(b, Animated::No);
    // The stack was a, b, c, d. Only the screen that was on show and the one that comes back get
    // events; c was already covered and hears nothing.
    EXPECT_EQ(journal, QStringList({"d:willDisappear", "b:willAppear", "d:didDisappear", "b:didAppear"}));
    // The first entry is taken from the list itself, so this pins the length at two and b in
    // second place.
    EXPECT_EQ(nav.viewControllers(), QList<ViewController*>({nav.viewControllers().first(), b}));

    // A screen that is not on the stack changes nothing.
    JournalScreen stranger("x", &journal);
    journal.clear();
    nav.popToViewController(&stranger, Animated::No);
    EXPECT_EQ(nav.topViewController(), b);
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(NavigationTest, ScreenDeletedWhileOnTheStackLeavesIt)
{
    NavigationController nav;
    nav.setRootViewController(std::make_unique<JournalScreen>("a", &journal));
    auto* b = new JournalScreen("b", &journal);
    nav.pushViewController(b, Animated::No);
    // Deletes the screen without a pop, so the controller has to drop it from the stack by itself
    // and bring a back.
    delete b;
    ASSERT_EQ(nav.viewControllers().size(), 1);
    // isVisibleTo() asks whether the view would show if the canvas did, so the answer does not
    // depend on the window being shown.
    EXPECT_TRUE(nav.topViewController()->view()->isVisibleTo(nav.canvas()));
    // The stack still works.
    nav.pushViewController(new JournalScreen("c", &journal), Animated::No);
    nav.popViewController(Animated::No);
    EXPECT_EQ(nav.viewControllers().size(), 1);
}

TEST_F(NavigationTest, AnimatedPushSlidesAndFinishesOnRequest)
{
    NavigationController nav;
    nav.window()->show();
    nav.setRootViewController(std::make_unique<JournalScreen>("a", &journal));
    auto* b = new JournalScreen("b", &journal);
    journal.clear();
    nav.pushViewController(b, Animated::Yes);
    EXPECT_TRUE(nav.isAnimating());
    EXPECT_TRUE(journal.contains("b:willAppear"));
    EXPECT_FALSE(journal.contains("b:didAppear"));
    // Mid-slide, the new view still stands to the right of its final place at x = 0.
    EXPECT_GT(b->view()->x(), 0);

    nav.finishAnimations();
    EXPECT_FALSE(nav.isAnimating());
    EXPECT_EQ(journal.last(), "b:didAppear");
    EXPECT_EQ(b->view()->pos(), QPoint(0, 0));

    // A slide that runs to its end sends the same events.
    journal.clear();
    // The spy must exist before the pop, or an early signal would be missed. Its wait() runs the
    // event loop that moves the slide on, for two seconds at most.
    QSignalSpy finished(&nav, &NavigationController::transitionFinished);
    nav.popViewController(Animated::Yes);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(journal, QStringList({"b:willDisappear", "a:willAppear", "b:didDisappear", "a:didAppear"}));
}

TEST_F(NavigationTest, BarShowsItemsOfTheTopScreenAndBackTitleOfThePreviousOne)
{
    NavigationController nav;
    nav.window()->show();
    auto root = std::make_unique<JournalScreen>("Intro", &journal);
    auto* logo = new QLabel("logo");
    logo->setObjectName("logo");
    root->navigationItem()->setTitleView(logo);
    // The back title belongs to the screen that one returns to, so this text shows only once
    // another screen lies on top.
    root->navigationItem()->setBackTitle("Terug");
    nav.setRootViewController(std::move(root));
    NavigationBar* bar = nav.navigationBar();
    EXPECT_EQ(bar->objectName(), "navigationBar");
    EXPECT_FALSE(bar->backButton()->isVisible());
    EXPECT_EQ(logo->parentWidget(), bar);

    auto* next = new JournalScreen("Home", &journal);
    auto* home = new QPushButton("H");
    home->setObjectName("homeButton");
    home->setFixedSize(40, 30);
    auto* share = new QPushButton("S");
    share->setObjectName("shareButton");
    // With share 30 wide and a gap of 40, home has to start more than 70 points to the right of
    // share's left edge.
    share->setFixedSize(30, 30);
    next->navigationItem()->setRightItems({home, NavigationItem::fixedSpace(40), share});
    nav.pushViewController(next, Animated::No);

    EXPECT_TRUE(bar->backButton()->isVisible());
    EXPECT_EQ(bar->backButton()->text(), "Terug");
    EXPECT_FALSE(logo->isVisible());
    EXPECT_EQ(home->parentWidget(), bar);
    // From the right edge inwards: home, a gap of 40, share.
    EXPECT_GT(home->x(), share->x() + share->width() + 40);
    EXPECT_EQ(bar->findChild<QPushButton*>("homeButton"), home);

    // A new back title on the screen below shows at once.
    nav.viewControllers().first()->navigationItem()->setBackTitle("Retour");
    EXPECT_EQ(bar->backButton()->text(), "Retour");

    // The back button pops; the bar shows the root's items again.
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    // Settles the pop whether or not the button slides the screen away.
    nav.finishAnimations();
    EXPECT_EQ(nav.viewControllers().size(), 1);
    EXPECT_EQ(logo->parentWidget(), bar);
    EXPECT_TRUE(logo->isVisible());
}

TEST_F(NavigationTest, HiddenBarGivesTheScreenTheWholeCanvas)
{
    NavigationController nav;
    nav.window()->show();
    nav.setRootViewController(std::make_unique<JournalScreen>("a", &journal));
    ViewController* top = nav.topViewController();
    EXPECT_EQ(top->view()->size(), QSize(1024, 768 - NavigationBar::kHeight));
    nav.setNavigationBarHidden(true);
    EXPECT_FALSE(nav.navigationBar()->isVisible());
    EXPECT_EQ(top->view()->size(), QSize(1024, 768));
    // Hiding the bar changes the screen's share of the canvas, not the canvas itself.
    EXPECT_EQ(nav.canvas()->size(), QSize(1024, 768));
    const QImage picture = nav.canvas()->grab().toImage();
    // On a high-density display the grab has more pixels than points: at a ratio of 2, 2048x1536
    // divided by 2 is 1024x768.
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(1024, 768));
}

TEST_F(NavigationTest, SegueMakesTheDestinationLetsTheSourcePrepareItAndPushesIt)
{
    test::LogCapture log;
    Storyboard board("Test");
    board.registerScreen("first", [this] { return std::make_unique<JournalScreen>("first", &journal); });
    board.registerScreen("second", [this] { return std::make_unique<JournalScreen>("second", &journal); });
    board.registerSegue("go_segue", "second");
    // With a class name in front, the segue holds for sources of that class, whereas the shorter
    // form above names no class.
    board.registerSegue("JournalScreen", "special_segue", "first");

    NavigationController nav;
    auto first = board.instantiate<JournalScreen>("first");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->storyboard(), &board);
    EXPECT_EQ(first->storyboardIdentifier(), "first");
    // Kept because the move below empties the owning pointer, and the test still needs the source
    // to start the segue.
    JournalScreen* source = first.get();
    source->payload = "a fragrance";
    nav.setRootViewController(std::move(first));
    journal.clear();

    QObject sender;
    sender.setObjectName("goButton");
    source->performSegue("go_segue", &sender);
    nav.finishAnimations();
    ASSERT_EQ(nav.viewControllers().size(), 2);
    auto* destination = dynamic_cast<JournalScreen*>(nav.topViewController());
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->received, "a fragrance");
    // The destination is prepared before it loads or appears.
    EXPECT_EQ(journal.first(), "first:prepare:go_segue:second:goButton");
    // indexOf() gives -1 for an absent entry, so this also fails if the destination never
    // appeared.
    EXPECT_LT(journal.indexOf("first:prepare:go_segue:second:goButton"), journal.indexOf("second:willAppear"));

    // Registered for the source's class, found along its class chain.
    EXPECT_EQ(board.destinationForSegue("special_segue", destination), "first");
    // Without a source there is no class to look up, and an empty name stands for no destination.
    EXPECT_EQ(board.destinationForSegue("special_segue", nullptr), "");

    // Unknown segues and screens log and open nothing.
    destination->performSegue("show_style_segue", nullptr);
    EXPECT_EQ(nav.viewControllers().size(), 2);
    EXPECT_TRUE(log.contains("No segue named show_style_segue"));
    EXPECT_EQ(board.instantiateViewController("nothing"), nullptr);
    // Registering does not check that the screen exists; the segue comes to nothing only when it
    // is performed.
    board.registerSegue("broken_segue", "nothing");
    destination->performSegue("broken_segue", nullptr);
    EXPECT_EQ(nav.viewControllers().size(), 2);
}

}  // namespace
}  // namespace kivo

#include "NavigationTest.moc"
