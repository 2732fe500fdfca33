/*
 * Drives modal alerts over a window's canvas, and the timers that run callbacks from the event
 * loop. The alert on show sits in one slot for the whole process, read with Alert::current(), so
 * each alert test closes its last alert before it ends and the next one starts with a free slot. A
 * tap, by mouse, key, title or index, empties the slot and runs the button's handler. Timers need
 * the event loop to turn, so their tests wait with qWait or qWaitFor and count how often the
 * callback ran.
 */
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <thread>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Builds an alert without showing it; Alert::show() then takes it over. Each handler appends the
// alert's title and the button's name, such as "App Details:Cancel", so a test sees which alert
// ran which button. The handlers keep the bare `taps` pointer, so the list must still exist
// whenever a button can be tapped.
std::unique_ptr<Alert> makeAlert(const QString& title, QStringList* taps)
{
    auto alert = std::make_unique<Alert>(title, "Message of " + title);
    alert->addButton("OK", [taps, title] { taps->append(title + ":OK"); });
    alert->addButton("Cancel", [taps, title] { taps->append(title + ":Cancel"); },
                     Alert::ButtonStyle::Cancel);
    return alert;
}

TEST(AlertTest, OneAlertAtATimeModalOverTheCanvas)
{
    NavigationController nav;
    nav.window()->show();
    nav.setRootViewController(std::make_unique<ViewController>());
    auto* behind = new QPushButton("behind", nav.topViewController()->view());
    // Large enough to lie under the canvas point (10, 100) clicked below, so a tap that got
    // through the alert would raise `behindTaps`.
    behind->setGeometry(0, 0, 1024, 700);
    behind->show();
    int behindTaps = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++behindTaps; });

    QStringList taps;
    Alert* first = Alert::show(makeAlert("Database Updated", &taps));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Alert::current(), first);
    EXPECT_EQ(first->overlay()->parentWidget(), nav.canvas());
    EXPECT_TRUE(first->overlay()->isVisible());

    // A second alert while one shows is not stacked.
    EXPECT_EQ(Alert::show(makeAlert("Database Updated", &taps)), nullptr);
    // The null result alone would not show that no second view was left on the canvas, so the
    // views are counted too.
    EXPECT_EQ(nav.canvas()->findChildren<QWidget*>("alertView").size(), 1);

    // The screen below takes no taps while the alert shows.
    QTest::mouseClick(nav.canvas()->childAt(10, 100), Qt::LeftButton);
    EXPECT_EQ(behindTaps, 0);

    // A tap on a button closes the alert and runs that button's handler.
    auto* ok = nav.canvas()->findChild<QPushButton*>("alertButton_0");
    ASSERT_NE(ok, nullptr);
    // Buttons are named by their position from 0 in the order they were added, and makeAlert()
    // adds OK first.
    EXPECT_EQ(ok->text(), "OK");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(taps, QStringList({"Database Updated:OK"}));
    EXPECT_EQ(Alert::current(), nullptr);

    // Then the next alert shows; the test hook taps by title.
    Alert* second = Alert::show(makeAlert("App Details", &taps));
    ASSERT_NE(second, nullptr);
    second->setTag(7);
    EXPECT_EQ(Alert::current()->tag(), 7);
    EXPECT_EQ(second->buttonTitles(), QStringList({"OK", "Cancel"}));
    // A title that no button has returns false and leaves the alert open, so Cancel can still be
    // tapped on the next line.
    EXPECT_FALSE(second->tapButton("Nope"));
    EXPECT_TRUE(second->tapButton("Cancel"));
    EXPECT_EQ(taps.last(), "App Details:Cancel");
    // The test body never returns to the event loop, where deleteLater() does its work. Sending
    // the deferred deletions by hand lets a closed alert's widgets really go before the canvas is
    // searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(nav.canvas()->findChildren<QWidget*>("alertView").isEmpty());
    // With the alert gone the same button counts its first tap, so the zero above came from the
    // alert and not from a button that never worked.
    QTest::mouseClick(behind, Qt::LeftButton);
    EXPECT_EQ(behindTaps, 1);
}

TEST(AlertTest, KeystrokesGoToTheAlertNotToTheFieldBelow)
{
    NavigationController nav;
    nav.window()->show();
    nav.setRootViewController(std::make_unique<ViewController>());
    auto* field = new QLineEdit(nav.topViewController()->view());
    field->setObjectName("searchTextField");
    field->show();
    field->setFocus();
    // Typing before the alert shows that the field does take keys, which gives the unchanged "ro"
    // below its meaning.
    QTest::keyClicks(field, "ro");
    EXPECT_EQ(field->text(), "ro");

    QStringList taps;
    auto alert = std::make_unique<Alert>("App Details", "Build number: 1.0.0");
    alert->addButton("OK", [&] { taps.append("OK"); });
    Alert* shown = Alert::show(std::move(alert));
    ASSERT_NE(shown, nullptr);
    // Keys go where the window's focus is, which the alert has taken.
    ASSERT_NE(nav.window()->focusWidget(), field);
    QTest::keyClicks(nav.window()->focusWidget(), "se");
    EXPECT_EQ(field->text(), "ro");
    // Return taps the only button.
    QTest::keyClick(nav.window()->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(taps, QStringList({"OK"}));
    EXPECT_EQ(Alert::current(), nullptr);
    // The field has the keyboard again.
    EXPECT_EQ(nav.window()->focusWidget(), field);
}

TEST(AlertTest, HandlerMayShowTheNextAlertAndAClosedWindowFreesTheSlot)
{
    // Declared outside the block, so that the list outlives the window and the alert whose
    // handlers point to it.
    QStringList taps;
    {
        NavigationController nav;
        auto alert = std::make_unique<Alert>("First", QString());
        // Runs while the first alert's tap is still being handled. As show() refuses a second
        // alert while one is up, the first must have left the slot before its handler is called.
        alert->addButton("OK", [&] { Alert::show(makeAlert("Second", &taps)); });
        Alert::show(std::move(alert));
        ASSERT_TRUE(Alert::current()->tapButton(0));
        ASSERT_NE(Alert::current(), nullptr);
        EXPECT_EQ(Alert::current()->title(), "Second");
    }
    // The window went away with its alert; the next one shows.
    NavigationController nav;
    Alert* next = Alert::show(makeAlert("Third", &taps));
    ASSERT_NE(next, nullptr);
    next->dismiss();
    EXPECT_EQ(Alert::current(), nullptr);
    // "Second" went with its window and "Third" was dismissed; neither way of closing runs a
    // button's handler.
    EXPECT_TRUE(taps.isEmpty());
}

TEST(AlertTest, AlertsFromAWorkerThreadShowOnTheMainThreadOnlyOnce)
{
    // Two notifications from the network thread each ask for the alert.
    NavigationController nav;
    nav.window()->show();
    QStringList taps;
    // Off the main thread show() cannot hand back the alert, so both calls return null even though
    // one alert will appear. The worker only stores the `taps` pointer; the handlers that write to
    // the list run later on the main thread.
    std::thread worker([&] {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Alert::show(makeAlert("Database Updated", &taps)), nullptr);
        }
    });
    // join() blocks without processing events, so both requests are already made when the main
    // thread first gets to handle one.
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([] { return Alert::current() != nullptr; }, 2000));
    // Gives a second request that is still queued its turn, so that a duplicate alert would be
    // there to be counted.
    QCoreApplication::processEvents();
    ASSERT_NE(Alert::current(), nullptr);
    // Widgets belong to the main thread, so the alert must live there although the worker built
    // it.
    EXPECT_EQ(Alert::current()->thread(), QThread::currentThread());
    EXPECT_EQ(nav.canvas()->findChildren<QWidget*>("alertView").size(), 1);
    Alert::current()->tapButton("OK");
    EXPECT_EQ(taps, QStringList({"Database Updated:OK"}));
    EXPECT_EQ(Alert::current(), nullptr);
}

TEST(TimerTest, OneShotFiresOnceAndIsThenInvalid)
{
    int fired = 0;
    auto timer = Timer::scheduledTimer(0.02, [&] { ++fired; });
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.02);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 2000));
    // Three more intervals of 20 ms, time enough for a timer that wrongly repeated to raise the
    // count above 1.
    QTest::qWait(60);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST(TimerTest, RepeatingTimerRunsUntilInvalidated)
{
    int fired = 0;
    auto timer = Timer::scheduledTimer(0.01, [&] { ++fired; }, Timer::Repeats::Yes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, 2000));
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    // The count may be above 3 by now, so the value at the moment of invalidating is kept. The 40
    // ms that follow would hold about four more runs.
    const int stopped = fired;
    QTest::qWait(40);
    EXPECT_EQ(fired, stopped);
    EXPECT_FALSE(timer->isValid());
}

TEST(TimerTest, InvalidatedDestroyedOrContextlessTimersNeverRun)
{
    // Each action gets both owning pointers, so a row can invalidate the timer, destroy it or
    // destroy its context object before the event loop has had a chance to fire it.
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<Timer>&, std::unique_ptr<QObject>&)> action;
    };
    const Case cases[] = {
        {"invalidated", [](auto& timer, auto&) { timer->invalidate(); }},
        {"destroyed", [](auto& timer, auto&) { timer.reset(); }},
        {"context gone", [](auto&, auto& context) { context.reset(); }},
    };
    for (const Case& c : cases) {
        int fired = 0;
        auto context = std::make_unique<QObject>();
        auto timer = Timer::scheduledTimer(0.01, [&] { ++fired; }, Timer::Repeats::No, context.get());
        c.action(timer, context);
        QTest::qWait(40);
        EXPECT_EQ(fired, 0) << c.name;
        // Only the "destroyed" row leaves no timer to ask. In the other two the object remains,
        // must report itself invalid, and must not run its callback even when fire() is called by
        // hand.
        if (timer) {
            EXPECT_FALSE(timer->isValid()) << c.name;
            timer->fire();
            EXPECT_EQ(fired, 0) << c.name;
        }
    }
}

TEST(TimerTest, CallbackMayReplaceTheTimerThatRunsIt)
{
    // The kiosk timeout keeps its timer in one slot and re-arms it from the
    // callback; the running timer is destroyed inside its own callback.
    std::unique_ptr<Timer> slot;
    int fired = 0;
    // A std::function captured by reference, so that the callback can call `arm` again. The
    // assignment to `slot` destroys the timer whose callback is running at that moment, so the
    // timer must not touch its own members after the callback returns.
    std::function<void()> arm = [&] {
        slot = Timer::scheduledTimer(0.01, [&] {
            ++fired;
            // Runs 1 and 2 arm a new timer and run 3 does not, so the count stops at 3.
            if (fired < 3) {
                arm();
            }
        });
    };
    arm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 3; }, 2000));
    // fire() too survives the replacement.
    arm();
    slot->fire();
    EXPECT_EQ(fired, 4);

    // Odd intervals count as zero and fire at once.
    int odd = 0;
    auto negative = Timer::scheduledTimer(-5, [&] { ++odd; });
    auto nan = Timer::scheduledTimer(std::nan(""), [&] { ++odd; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return odd == 2; }, 1000));
}

}  // namespace
}  // namespace kivo
