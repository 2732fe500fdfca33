// Staff mode on the offscreen platform: the PIN and its lock, the PIN pad in
// the kiosk, the intro's long press, and the staff panel's figures and
// actions.
#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "staff/StaffAccess.h"
#include "staff/StaffPanel.h"
#include "staff/StaffPinPad.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/platform/ui/CupsServer.h"

#include "platform/core/UserDefaults.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <functional>

namespace kivo::test {
namespace {

// A PIN hash that is quick to check: the tests need not be slow.
constexpr int kTestIterations = 1000;

class StaffModeTest : public ShellEnvironment {
protected:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
        now_ = QDateTime(QDate(2026, 12, 21), QTime(10, 0), Qt::UTC);
    }
    void TearDown() override
    {
        ShellEnvironment::TearDown();
    }
    // The boot clock of the test: now_ counts from the boot's start.
    StaffAccess::Clock clock()
    {
        return [this] { return StaffAccess::Instant{boot_, std::chrono::milliseconds(bootStart_.msecsTo(now_))}; };
    }
    void setPin(const QString& pin)
    {
        QString error;
        ASSERT_TRUE(StaffAccess::storePin(pin, error, kTestIterations)) << error.toStdString();
    }
    KivoIntroViewController* intro() const
    {
        return qobject_cast<KivoIntroViewController*>(navigation_->viewControllers().value(0));
    }
    // The staff layer of that kind on screen, or null.
    template <typename T>
    T* overlay() const
    {
        for (T* layer : navigation_->canvas()->findChildren<T*>()) {
            if (layer->isVisible()) {
                return layer;
            }
        }
        return nullptr;
    }
    // Runs the event loop, deferred deletions included, until `object` is gone.
    static bool waitForDeletion(const QPointer<QObject>& object)
    {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return object.isNull();
        });
    }
    void type(StaffPinPad* pad, const QString& pin)
    {
        for (const QChar digit : pin) {
            QTest::mouseClick(pad->findChild<QPushButton*>(QStringLiteral("pinKey_") + digit), Qt::LeftButton);
        }
        QTest::mouseClick(pad->findChild<QPushButton*>("pinEnter"), Qt::LeftButton);
        processEvents(0);
    }

    QDateTime now_;
    const QDateTime bootStart_{QDate(2026, 12, 21), QTime(6, 0), Qt::UTC};
    QString boot_ = QStringLiteral("boot-1");
    NavigationController* navigation_ = nullptr;
};

TEST_F(StaffModeTest, PinIsStoredAsASaltedSlowHashOnly)
{
    EXPECT_FALSE(StaffAccess::hasPin());
    for (const char* bad : {"", "123", "12a4", "1234567890123", " 1234"}) {
        QString error;
        EXPECT_FALSE(StaffAccess::storePin(bad, error, kTestIterations)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(StaffAccess::hasPin());

    setPin("4711");
    const QString first = UserDefaults::standard().stringForKey(StaffAccess::kPinKey);
    const QStringList parts = first.split('$');
    ASSERT_EQ(parts.size(), 4) << first.toStdString();
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1], QString::number(kTestIterations));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    // The same PIN again gets a new salt, so two kiosks' hashes never match.
    setPin("4711");
    EXPECT_NE(UserDefaults::standard().stringForKey(StaffAccess::kPinKey), first);
    // The hash is PBKDF2 of the PIN with that salt and count.
    EXPECT_EQ(StaffAccess::hashPin("4711", QByteArray::fromBase64(parts[2].toLatin1()), kTestIterations), first);
    // The default is slow on purpose.
    EXPECT_GE(StaffAccess::kIterations, 100000);

    QFile settings(documentsFile("preferences.plist"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("<string>4711</string>"));
}

TEST_F(StaffModeTest, RightWrongLockOutAndItsEnd)
{
    StaffAccess access(clock());
    EXPECT_EQ(access.check("4711"), StaffAccess::Result::NoPin);
    setPin("4711");
    EXPECT_EQ(access.check("4711"), StaffAccess::Result::Accepted);

    // Four wrong, then the right one: the count starts again.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(access.check("0000"), StaffAccess::Result::Wrong);
        EXPECT_EQ(access.failures(), i);
    }
    EXPECT_EQ(access.check("4711"), StaffAccess::Result::Accepted);
    EXPECT_EQ(access.failures(), 0);

    // Five wrong in a row: locked for five minutes, the right PIN included.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(access.check("47110"), StaffAccess::Result::Wrong);
    }
    ASSERT_TRUE(access.lockRemaining().has_value());
    EXPECT_EQ(*access.lockRemaining(), std::chrono::seconds(300));
    EXPECT_EQ(access.check("4711"), StaffAccess::Result::Locked);

    // A restart does not lift the lock.
    UserDefaults::standard().reload();
    StaffAccess afterRestart(clock());
    now_ = now_.addSecs(299);
    EXPECT_EQ(afterRestart.check("4711"), StaffAccess::Result::Locked);

    // Its end: a fresh count of five.
    now_ = now_.addSecs(2);
    EXPECT_FALSE(afterRestart.lockRemaining().has_value());
    EXPECT_EQ(afterRestart.check("1234"), StaffAccess::Result::Wrong);
    EXPECT_EQ(afterRestart.failures(), 1);
    EXPECT_EQ(afterRestart.attemptsLeft(), 4);
    EXPECT_EQ(afterRestart.check("4711"), StaffAccess::Result::Accepted);
}

TEST_F(StaffModeTest, LongPressOnTheFooterOpensThePadOnlyWithAPin)
{
    navigation_ = launch();
    QLabel* footer = intro()->broughtToYouLabel();

    // No PIN set: the gesture does nothing.
    QTest::mousePress(footer, Qt::LeftButton);
    processEvents(KivoIntroViewController::kStaffPressMs + 300);
    QTest::mouseRelease(footer, Qt::LeftButton);
    processEvents(0);
    EXPECT_EQ(overlay<StaffPinPad>(), nullptr);

    setPin("4711");
    // A press let go early, and a double tap, open nothing (the double tap
    // still shows "App Details").
    QTest::mousePress(footer, Qt::LeftButton);
    processEvents(1000);
    QTest::mouseRelease(footer, Qt::LeftButton);
    processEvents(KivoIntroViewController::kStaffPressMs);
    EXPECT_EQ(overlay<StaffPinPad>(), nullptr);
    QTest::mouseDClick(footer, Qt::LeftButton);
    processEvents(KivoIntroViewController::kStaffPressMs);
    EXPECT_EQ(overlay<StaffPinPad>(), nullptr);
    ASSERT_NE(Alert::current(), nullptr);
    EXPECT_EQ(Alert::current()->title(), "App Details");
    Alert::current()->tapButton(0);

    QTest::mousePress(footer, Qt::LeftButton);
    processEvents(KivoIntroViewController::kStaffPressMs + 300);
    QTest::mouseRelease(footer, Qt::LeftButton);
    StaffPinPad* pad = overlay<StaffPinPad>();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->geometry(), navigation_->canvas()->rect());

    // The right PIN: the pad gives way to the panel.
    type(pad, "4711");
    EXPECT_TRUE(waitUntil([&] { return overlay<StaffPinPad>() == nullptr; }));
    StaffPanel* panel = overlay<StaffPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->figure("staffVersion"), Bundle::versionString());
    EXPECT_EQ(panel->figure("staffCatalogue").section(", ", -1), "3 stocked fragrances");
    // Three large pictures named, none at hand; no medium ones named.
    EXPECT_EQ(panel->figure("staffMissingPictures"), "3");
}

TEST_F(StaffModeTest, LockFromAnotherClockLastsItsFullLengthAndNoLonger)
{
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> stored;
    };
    const Case cases[] = {
        // Taken while the wall clock ran a year ahead, in the older form.
        {"wall-clock end a year ahead",
         [this](UserDefaults& d) { d.setObject(StaffAccess::kOldLockKey, now_.addYears(1).addSecs(300)); }},
        // Taken in an earlier boot, long into it: the time since is unknown.
        {"lock of an earlier boot",
         [](UserDefaults& d) {
             d.setObject(StaffAccess::kLockKey, QVariantMap{{"boot", "boot-0"}, {"started_ms", qint64(9e11)}});
         }},
    };
    navigation_ = launch();
    setPin("4711");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.stored(UserDefaults::standard());
        StaffPinPad* pad = StaffPinPad::openIfPinSet(navigation_->canvas(), clock());
        ASSERT_NE(pad, nullptr);
        EXPECT_TRUE(pad->message().startsWith("Too many wrong PINs: locked for 5:00")) << pad->message().toStdString();
        StaffAccess access(clock());
        EXPECT_EQ(access.check("4711"), StaffAccess::Result::Locked);
        now_ = now_.addSecs(301);
        EXPECT_FALSE(access.lockRemaining().has_value());
        EXPECT_EQ(access.check("4711"), StaffAccess::Result::Accepted);
        pad->close();
        processEvents(0);
    }
}

TEST_F(StaffModeTest, PadCountsWrongPinsLocksItsKeysAndClosesItselfUntouched)
{
    navigation_ = launch();
    setPin("4711");
    StaffPinPad* pad = StaffPinPad::openIfPinSet(navigation_->canvas(), clock());
    ASSERT_NE(pad, nullptr);
    LogCapture log;
    type(pad, "1111");
    EXPECT_EQ(pad->message(), "Wrong PIN: 4 tries left");
    EXPECT_EQ(pad->findChild<QLabel*>("pinDots")->text(), "");
    for (int i = 0; i < 3; ++i) {
        type(pad, "2222");
    }
    EXPECT_EQ(pad->message(), "Wrong PIN: 1 try left");
    type(pad, "3333");
    EXPECT_TRUE(pad->message().startsWith("Too many wrong PINs: locked for 5:00")) << pad->message().toStdString();
    EXPECT_FALSE(pad->findChild<QPushButton*>("pinKey_4")->isEnabled());
    EXPECT_FALSE(pad->findChild<QPushButton*>("pinEnter")->isEnabled());
    pad->pressDigit(4);
    EXPECT_EQ(pad->typedDigits(), 0);

    // The lock ends: the keys come back.
    now_ = now_.addSecs(301);
    pad->refreshLock();
    EXPECT_TRUE(pad->findChild<QPushButton*>("pinKey_4")->isEnabled());
    EXPECT_EQ(pad->message(), "Enter the staff PIN");
    // No digit ever reaches the log.
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains("1111") || line.contains("2222") || line.contains("3333")) << line.toStdString();
    }
    EXPECT_TRUE(log.contains("staff: wrong PIN (1 of 5)"));

    // Untouched, it closes itself; a touch starts the wait again.
    EXPECT_EQ(pad->idleTime(), std::chrono::milliseconds(30000));
    QPointer<QObject> watched(pad);
    // Margins of most of a second on each side, so a loaded machine cannot
    // turn the order of the waits around: the pad lives longer than its idle
    // time in all, but never that long untouched.
    pad->setIdleTime(std::chrono::milliseconds(2000));
    processEvents(1200);
    ASSERT_FALSE(watched.isNull());
    QTest::mouseClick(pad->findChild<QPushButton*>("pinKey_1"), Qt::LeftButton);
    processEvents(1200);
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(pad->isVisible());
    EXPECT_TRUE(waitForDeletion(watched));
    EXPECT_TRUE(log.contains("staff: PIN pad closed after 30 seconds untouched"));
}

TEST_F(StaffModeTest, PanelShowsThePrintersStateAsThePrintServerReportsIt)
{
    test::CupsServer cups;
    if (!cups.isRunning()) {
        GTEST_SKIP() << cups.failure().toStdString();
    }
    ASSERT_TRUE(cups.addQueue("Counter")) << cups.failure().toStdString();
    ASSERT_TRUE(cups.run("cupsreject", {"-h", cups.address(), "-r", "out of toner", "Counter"}))
        << cups.failure().toStdString();
    writeConfig({{"printer", "Counter"}});
    navigation_ = launch();
    StaffPanel* panel = StaffPanel::open(navigation_->canvas(), services());
    EXPECT_EQ(panel->figure("staffPrinter"), "Counter: idle, not accepting jobs (out of toner)");
    ASSERT_TRUE(cups.run("cupsaccept", {"-h", cups.address(), "Counter"})) << cups.failure().toStdString();
    panel->refresh();
    EXPECT_EQ(panel->figure("staffPrinter"), "Counter: idle");
}

TEST_F(StaffModeTest, PanelActionsAreLoggedAndEndTheKioskAsAsked)
{
    navigation_ = launch();
    std::vector<int> exits;
    kiosk_->setExitHandler([&exits](int status) { exits.push_back(status); });
    LogCapture log;
    StaffPanel* panel = StaffPanel::open(navigation_->canvas(), services());
    // No service address or image server in this bundle's settings.
    EXPECT_EQ(panel->figure("staffCatalogueService"), "not configured");
    EXPECT_EQ(panel->figure("staffImageServer"), "not configured");
    EXPECT_EQ(panel->figure("staffDayFiles"), "0");
    EXPECT_EQ(panel->figure("staffLastUpload"), "none yet");

    QTest::mouseClick(panel->findChild<QPushButton*>("staffUploadDays"), Qt::LeftButton);
    EXPECT_EQ(panel->message(), "No finished day files to upload.");
    QTest::mouseClick(panel->findChild<QPushButton*>("staffCheckCatalogue"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return panel->message().startsWith("No newer catalogue"); }));
    QTest::mouseClick(panel->findChild<QPushButton*>("staffRestart"), Qt::LeftButton);
    QTest::mouseClick(panel->findChild<QPushButton*>("staffLeave"), Qt::LeftButton);
    EXPECT_EQ(exits, (std::vector<int>{StaffPanel::kRestartStatus, 0}));
    QPointer<QObject> watched(panel);
    QTest::mouseClick(panel->findChild<QPushButton*>("staffClose"), Qt::LeftButton);
    EXPECT_TRUE(waitForDeletion(watched));

    for (const char* line : {"staff: staff panel opened", "staff: upload finished days now (0 waiting)",
                             "staff: check for a newer catalogue now", "staff: restart the kiosk",
                             "staff: leave kiosk mode", "staff: staff panel closed"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

}  // namespace
}  // namespace kivo::test
