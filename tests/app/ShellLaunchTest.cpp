// The shell's launch sequence on Qt's offscreen platform: installing the
// bundled catalogue, cleaning up cut-short writes, the configuration in the
// log, and going to the background and back.
#include "platform/core/DateStyle.h"
#include "shell/KivoAppDelegate.h"
#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "home/KivoOutOfOrderViewController.h"
#include "platform/core/Configuration.h"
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
#include "util/InstallLayout.h"

#include <QDate>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

namespace kivo {
namespace {

using test::ShellEnvironment;

class LaunchTest : public ShellEnvironment {
protected:
    struct Calls {
        std::atomic<int> storeHooks{0};
        std::atomic<int> installPasses{0};
        std::atomic<int> launchPasses{0};
        std::atomic<int> logChecks{0};
        QString trackingId;
    };

    LaunchHooks recordingHooks(Calls& calls)
    {
        LaunchHooks hooks;
        hooks.installStoreHooks = [&calls] {
            ++calls.storeHooks;
            DatabaseHelper::sharedInstance().setInstallPass([&calls] { ++calls.installPasses; });
        };
        hooks.missingImagePass = [&calls] { ++calls.launchPasses; };
        hooks.checkLogFiles = [&calls](const QVariantMap&) { ++calls.logChecks; };
        hooks.makeTracker = [&calls, this](const QString& id, const QVariantMap&) -> std::shared_ptr<AnalyticsTracker> {
            calls.trackingId = id;
            return std::make_shared<JsonLinesAnalyticsTracker>(id, documentsFile("analytics.jsonl"));
        };
        return hooks;
    }

    QString installed() const { return documentsFile("perfume_database.sqlite"); }
};

TEST_F(LaunchTest, FirstLaunchInstallsTheBundleCopyTwiceAndTheSecondNeither)
{
    writeConfig({{"analytics_key", "UA-77"}});
    Calls first;
    {
        KivoAppDelegate delegate(recordingHooks(first), Configuration::read());
        EXPECT_TRUE(delegate.didFinishLaunching());
        ASSERT_TRUE(delegate.waitForImagePass(5000));
        EXPECT_TRUE(delegate.imageManagerStarted());
    }
    EXPECT_EQ(first.storeHooks, 1);
    EXPECT_GE(first.installPasses, 1);  // the connection's own install of the bundle copy
    EXPECT_EQ(first.launchPasses, 1);
    EXPECT_EQ(first.logChecks, 1);
    EXPECT_EQ(first.trackingId, "UA-77");
    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey(DeviceManager::kV3UpdateCompleteKey), "done");
    EXPECT_EQ(defaults.stringForKey(DeviceManager::kDbUpdateKey), "Done");
    const QString expectedDate =
        DateStyle::mediumDateTime(QDateTime::fromSecsSinceEpoch(1766266540, QTimeZone::utc()));
    EXPECT_EQ(defaults.stringForKey(DeviceManager::kDataUpdateKey), expectedDate);
    ASSERT_TRUE(QFile::exists(installed()));

    // A mark in the installed catalogue survives only if nothing reinstalls it.
    DatabaseHelper::sharedInstance().closeDatabase();
    test::runSql(installed(), "INSERT INTO client_profile (id, name, createdon) VALUES (2, 'mark', 'x');");
    Calls second;
    KivoAppDelegate delegate(recordingHooks(second), Configuration::read());
    delegate.didFinishLaunching();
    ASSERT_TRUE(delegate.waitForImagePass(5000));
    DatabaseHelper::sharedInstance().closeDatabase();
    EXPECT_EQ(test::queryValue(installed(), "SELECT name FROM client_profile WHERE id = 2"), "mark");
    EXPECT_EQ(second.installPasses, 0);
    EXPECT_EQ(second.launchPasses, 1);
    EXPECT_EQ(defaults.stringForKey(DeviceManager::kDataUpdateKey), expectedDate);
}

TEST_F(LaunchTest, TemporaryFilesOfWritesCutShortAreRemovedAtLaunch)
{
    // What a kill during a catalogue install, a download and a picture leaves.
    const QStringList leftovers{"perfume_database.sqlite.tmp-Ab12Cd", "newDatabase.sqlite.tmp-000000",
                                "Rose Noir lg.jpg.tmp-zZ9yY8"};
    const QStringList kept{"Rose.tmp-jpg", "notes.tmp-1234567", "preferences.plist"};
    for (const QString& name : leftovers + kept) {
        QFile file(documentsFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    test::LogCapture log;
    Calls calls;
    KivoAppDelegate delegate(recordingHooks(calls), Configuration::read());
    delegate.didFinishLaunching();
    ASSERT_TRUE(delegate.waitForImagePass(5000));
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFile::exists(documentsFile(name))) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFile::exists(documentsFile(name))) << name.toStdString();
    }
    EXPECT_TRUE(log.contains("removed 3 temporary files left by unfinished writes"));
}

TEST_F(LaunchTest, TheConfigurationGoesToTheLogWithoutSecrets)
{
    writeConfig({{"retailer", "Parfumerie Lys"},
                 {"smtp_password", "hunter2"},
                 {"service_url", "https://kiosk:s3rvice-pw@catalogue.example/api"},
                 {"image_location", "http://pics:img-pw@images.example/p/"},
                 {"smtp_url", "smtps://shop%40lys:mail-pw@mail.example:465"}});
    test::LogCapture log;
    Calls calls;
    KivoAppDelegate delegate(recordingHooks(calls), Configuration::read());
    delegate.didFinishLaunching();
    ASSERT_TRUE(delegate.waitForImagePass(5000));
    QString line;
    for (const QString& message : log.messages()) {
        if (message.startsWith("dictionary = ")) {
            line = message;
        }
    }
    EXPECT_TRUE(line.contains("Parfumerie Lys")) << line.toStdString();
    for (const char* secret : {"hunter2", "s3rvice-pw", "img-pw", "mail-pw", "kiosk:", "pics:"}) {
        EXPECT_FALSE(line.contains(secret)) << secret << " in " << line.toStdString();
    }
    EXPECT_TRUE(line.contains("https://***@catalogue.example/api")) << line.toStdString();
}

// A shop's overlay that cannot be read: the last one read serves, and before
// any was read the kiosk is out of order rather than a nameless shop.
TEST_F(LaunchTest, AnUnreadableOverlayRunsOnTheLastGoodOneOrShowsTheOutOfOrderPage)
{
    const QByteArray savedConfigDir = qgetenv("KIVO_CONFIG_DIR");
    const QString etc = QDir(scratch_.path()).filePath(QStringLiteral("etc"));
    QDir().mkpath(etc);
    qputenv("KIVO_CONFIG_DIR", etc.toUtf8());
    writeTable("en", {{"intro.title", "WELCOME TO %@"}, {"out_of_order.title", "OUT OF ORDER"},
                      {"out_of_order.body", "Please ask our team."}});
    writeTable("fr", {{"intro.title", "BIENVENUE CHEZ %@"}, {"out_of_order.title", "HORS SERVICE"},
                      {"out_of_order.body", "Adressez-vous à notre équipe."}});
    const QString overlay = QDir(etc).filePath(QStringLiteral("perfume-config.plist"));
    auto writeOverlay = [&](const QByteArray& text) {
        QFile file(overlay);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        Configuration::resetShared();
    };
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n<key>retailer</key><string>X</strin>";
    auto rootScreen = [this] { return kiosk_->navigationController()->viewControllers().value(0); };

    writeOverlay(broken);
    {
        test::LogCapture log;
        launch();
        auto* page = dynamic_cast<KivoOutOfOrderViewController*>(rootScreen());
        ASSERT_NE(page, nullptr);
        page->view();
        const QString text = page->messageLabel()->text();
        EXPECT_TRUE(text.contains("OUT OF ORDER") && text.contains("HORS SERVICE")) << text.toStdString();
        EXPECT_TRUE(log.contains(overlay + QStringLiteral(":3: not a readable property-list dictionary")));
        EXPECT_TRUE(log.contains(QStringLiteral("the kiosk shows its out-of-order page")));
    }
    kiosk_.reset();

    writeOverlay("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>retailer</key><string>Parfumerie Rose</string>"
                 "</dict></plist>\n");
    launch();
    EXPECT_NE(dynamic_cast<KivoIntroViewController*>(rootScreen()), nullptr);
    EXPECT_TRUE(QFile::exists(Configuration::lastGoodPath()));
    kiosk_.reset();

    writeOverlay(broken);
    {
        test::LogCapture log;
        launch();
        auto* intro = dynamic_cast<KivoIntroViewController*>(rootScreen());
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->titleLabel()->text(), QStringLiteral("WELCOME TO PARFUMERIE ROSE"));
        EXPECT_TRUE(log.contains(QStringLiteral("the kiosk runs on the last configuration it read")));
    }
    kiosk_.reset();
    qputenv("KIVO_CONFIG_DIR", savedConfigDir);
    Configuration::resetShared();
}

// The shop's CA file reaches every HTTP transfer and the mail settings,
// resolved in the configuration folder.
TEST_F(LaunchTest, TheShopsCaFileGoesToTheTransfersAndTheMail)
{
    writeConfig({{"ca_file", "shop-ca.pem"}});
    const QString expected = QDir(InstallLayout::configurationDirectory()).filePath(QStringLiteral("shop-ca.pem"));
    EXPECT_EQ(kiosk().services().http().settings().extraCaFile, expected);
    EXPECT_EQ(kiosk().services().mailSettings().caFile, expected);
}

TEST_F(LaunchTest, ACatalogueWithoutUpdateRowRemovesTheStoredDate)
{
    writeBundleCatalogue("INSERT INTO brand (id, name) VALUES (1, 'Only');");
    UserDefaults::standard().setObject(DeviceManager::kDataUpdateKey, "an old date");
    Calls calls;
    KivoAppDelegate delegate(recordingHooks(calls), Configuration::read());
    delegate.didFinishLaunching();
    ASSERT_TRUE(delegate.waitForImagePass(5000));
    EXPECT_FALSE(UserDefaults::standard().hasKey(DeviceManager::kDataUpdateKey));
}

// The stored text is formatted again only from something new: a launch
// after the catalogue's date or the locale changed stores the new text.
TEST_F(LaunchTest, TheStoredDateFollowsTheCataloguesDateAndTheLocale)
{
    const auto launch = [this] {
        Calls calls;
        KivoAppDelegate delegate(recordingHooks(calls), Configuration::read());
        delegate.didFinishLaunching();
        ASSERT_TRUE(delegate.waitForImagePass(5000));
        DatabaseHelper::sharedInstance().closeDatabase();
    };
    launch();
    UserDefaults& defaults = UserDefaults::standard();
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1766266540, QTimeZone::utc());
    EXPECT_EQ(defaults.stringForKey(DeviceManager::kDataUpdateKey), DateStyle::mediumDateTime(first));

    test::runSql(installed(), "UPDATE data_update SET last_update = 1700000000;");
    launch();
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    EXPECT_EQ(defaults.stringForKey(DeviceManager::kDataUpdateKey), DateStyle::mediumDateTime(second));

    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    launch();
    QLocale::setDefault(previous);
    EXPECT_EQ(defaults.stringForKey(DeviceManager::kDataUpdateKey),
              DateStyle::mediumDateTime(second, QStringLiteral("de_DE")));
}

TEST_F(LaunchTest, BackgroundClosesTheCatalogueAndForegroundUploadsLogs)
{
    Calls calls;
    KivoAppDelegate delegate(recordingHooks(calls), Configuration::read());
    delegate.didFinishLaunching();
    ASSERT_TRUE(delegate.waitForImagePass(5000));
    std::atomic<int> shutdowns{0};
    ObserverToken observer(NotificationCenter::defaultCenter().addObserver(
        kDatabaseShutdownNotification, [&shutdowns](const QVariant&) { ++shutdowns; }));
    delegate.applicationDidEnterBackground();
    EXPECT_EQ(shutdowns, 1);
    delegate.applicationWillEnterForeground();
    EXPECT_EQ(calls.logChecks, 2);
}

}  // namespace
}  // namespace kivo
