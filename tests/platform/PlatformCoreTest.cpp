/*
 * Checks the platform layer: stored defaults, language choice, localized lookup, configuration,
 * service manager, install layout, bundle resources and notifications. Much of this state belongs
 * to the whole process, so the fixture points the document and bundle paths at a fresh temporary
 * folder for each test and resets them afterwards. The overlay tests add a second configuration
 * folder through an environment variable. The service manager tests need no folder fixture, but
 * two of them change environment variables and put them back at the end. Tests that alter such
 * shared state are not meant to run side by side in one process.
 */
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/ServiceManager.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestSupport.h"
#include "util/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace kivo;

namespace {

// Gives each test empty "docs" and "bundle" folders of its own. GoogleTest builds a new fixture
// object per test, so nothing written to disk carries over.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("docs"));
        QDir(dir_.path()).mkpath(QStringLiteral("bundle"));
        Documents::setPath(dir_.filePath(QStringLiteral("docs")));
        Bundle::setResourcePath(dir_.filePath(QStringLiteral("bundle")));
        // Has to follow Documents::setPath(): the preferences file lies in the documents folder,
        // and reloading earlier would bring in values from the old place.
        UserDefaults::standard().reload();
        Configuration::resetShared();
    }
    // Runs while dir_ still exists; the folder is deleted only when the fixture is destroyed. The
    // defaults are not reloaded here, since the next SetUp() does that after setting its own path.
    void TearDown() override
    {
        Documents::setPath({});
        Bundle::setResourcePath({});
        Configuration::resetShared();
    }
    // Takes a path relative to the temporary folder, creates the folders it needs and replaces an
    // existing file. The ASSERT leaves only this helper: a failed open marks the test as failed,
    // but the caller carries on. The content is flushed when `file` goes out of scope, so it can
    // be read as soon as the call returns.
    void writeFile(const QString& relative, const QByteArray& content)
    {
        const QString path = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Compiles a one-entry-per-key string table into a language folder of the bundle.
    void writeTable(const QString& code, const QList<std::pair<QString, QString>>& entries)
    {
        // For "de" the source is de.ts at the top of the temporary folder and the result is
        // bundle/de.lproj/Localizable.qm. The source stays outside the bundle, so only the
        // compiled table is there to be found.
        test::writeStringTable(dir_.filePath(code + QStringLiteral(".ts")),
                               dir_.filePath(QStringLiteral("bundle/%1.lproj/Localizable.qm").arg(code)), entries);
    }

    QTemporaryDir dir_;
};

}  // namespace

// Follows values through the file and back: written, checked as raw XML, then read again after
// reload(), so that the later checks do not merely see what was still in memory. A text, a number
// and a list are used because each has to keep its type in the property list.
TEST_F(PlatformTest, UserDefaultsPersistAsXmlPropertyList)
{
    auto& defaults = UserDefaults::standard();
    defaults.setObject(QStringLiteral("db_update"), QStringLiteral("Done"));
    defaults.setObject(QStringLiteral("count"), qint64(3));
    defaults.setObject(QStringLiteral("list"), QStringList{QStringLiteral("fr")});
    ASSERT_TRUE(defaults.synchronize());

    const QString path = Documents::filePath(QStringLiteral("preferences.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.startsWith("<?xml"));
    EXPECT_TRUE(xml.contains("<key>db_update</key>"));
    // The defaults hold the service token: readable by the kiosk's user only.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                          QFileDevice::WriteOther),
              QFileDevice::Permissions());

    defaults.reload();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("db_update")), QStringLiteral("Done"));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("count")).toLongLong(), 3);
    EXPECT_EQ(defaults.stringListForKey(QStringLiteral("list")), QStringList{QStringLiteral("fr")});
    defaults.removeObject(QStringLiteral("db_update"));
    // No synchronize() comes between the removal and the reload, so the removal has to last
    // without it; otherwise "Done" would come back from the file.
    defaults.reload();
    EXPECT_FALSE(defaults.hasKey(QStringLiteral("db_update")));
    // A missing text is null, which lets a caller tell it from a stored empty one.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("db_update")).isNull());
}

// Four threads each write their own key while reading a neighbour's, so thread 3 writes k3 and
// reads k0. What the reads return depends on timing and is not checked; they are there to overlap
// with the writes.
TEST_F(PlatformTest, UserDefaultsAreSafeAcrossThreads)
{
    auto& defaults = UserDefaults::standard();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while the threads already run.
        threads.emplace_back([t, &defaults] {
            for (int i = 0; i < 50; ++i) {
                defaults.setObject(QStringLiteral("k%1").arg(t), qint64(i));
                (void)defaults.objectForKey(QStringLiteral("k%1").arg((t + 1) % 4));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Checks the stored state, not just the one in memory. Each thread's last write is 49, so a
    // smaller number means that a write was lost or reached the file out of order.
    defaults.reload();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(defaults.objectForKey(QStringLiteral("k%1").arg(t)).toLongLong(), 49);
    }
}

TEST_F(PlatformTest, UserLanguageRules)
{
    auto& defaults = UserDefaults::standard();
    // Never stored: the system's own list, cut to two letters.
    const QString system = QLocale::system().uiLanguages().value(0, QStringLiteral("en")).left(2);
    // Holds only because the fixture starts with an empty documents folder, so no earlier choice
    // is stored.
    EXPECT_EQ(LanguageUtil::userLanguage(), system);

    // The first stored entry counts and is cut to two letters: "nl-BE" before "en" gives "nl", and
    // the single letter "d" stays as it is. A stored but empty list gives "en", unlike a list that
    // was never stored, which falls back to the system's.
    struct Case {
        QStringList stored;
        const char* expected;
    } cases[] = {
        {{}, "en"},
        {{QStringLiteral("nl-BE"), QStringLiteral("en")}, "nl"},
        {{QStringLiteral("fr")}, "fr"},
        {{QStringLiteral("es")}, "es"},
        {{QStringLiteral("d")}, "d"},
    };
    for (const auto& c : cases) {
        // Writes the key directly, because setUserLanguage() takes a single code and could not
        // store an empty list or one with two entries.
        defaults.setObject(UserDefaults::kLanguagesKey, c.stored);
        EXPECT_EQ(LanguageUtil::userLanguage(), QLatin1String(c.expected)) << c.stored.join(',').toStdString();
    }
    LanguageUtil::setUserLanguage(QStringLiteral("de"));
    defaults.reload();
    // The list still held "d" from the last case, so this also shows that a new choice replaces
    // the list instead of adding to it.
    EXPECT_EQ(defaults.stringListForKey(UserDefaults::kLanguagesKey), QStringList{QStringLiteral("de")});
}

// The fallback to English works per folder, not per key: it applies when the chosen language has
// no table at all. The German table deliberately lacks "only.english" to show the difference.
TEST_F(PlatformTest, LocalizedLookupFallsBackToEnglishThenKey)
{
    writeTable(QStringLiteral("en"), {{QStringLiteral("all.back"), QStringLiteral("Back")},
                                      {QStringLiteral("only.english"), QStringLiteral("English only")}});
    writeTable(QStringLiteral("de"), {{QStringLiteral("all.back"), QStringLiteral("Zurück")}});

    LanguageUtil::setUserLanguage(QStringLiteral("de"));
    EXPECT_EQ(Bundle::runTimeLocalizedStringForKey(QStringLiteral("all.back"), {}, {}), QStringLiteral("Zurück"));
    // A key missing from the German table is the key itself, not the English text.
    EXPECT_EQ(Bundle::runTimeLocalizedStringForKey(QStringLiteral("only.english")), QStringLiteral("only.english"));
    // In neither table, so data such as a name can be passed through the lookup and comes back
    // unchanged.
    EXPECT_EQ(Bundle::runTimeLocalizedStringForKey(QStringLiteral("Woody")), QStringLiteral("Woody"));

    // No folder for "es": the English folder.
    LanguageUtil::setUserLanguage(QStringLiteral("es"));
    EXPECT_EQ(Bundle::runTimeLocalizedStringForKey(QStringLiteral("only.english")), QStringLiteral("English only"));

    // A new choice shows at the next lookup; the start-up lookup keeps its language.
    Bundle::captureStartupLanguage();
    // The start-up language was captured while "es" was chosen, and "es" resolves to the English
    // folder. That is why the start-up lookup below still gives "Back" after the switch to German.
    // Capturing after this line would make both lookups German.
    LanguageUtil::setUserLanguage(QStringLiteral("de"));
    EXPECT_EQ(Bundle::runTimeLocalizedStringForKey(QStringLiteral("all.back")), QStringLiteral("Zurück"));
    EXPECT_EQ(Bundle::localizedStringForKey(QStringLiteral("all.back")), QStringLiteral("Back"));
    // Lists the folders that exist, in alphabetical order: "en" was written first but comes
    // second, and "es" is absent although it was chosen.
    EXPECT_EQ(Bundle::localizations(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
}

// Goes from no file to a broken one to a good one at the same path. load() is used for the first
// two steps, and shared() is first called once the good file is in place.
TEST_F(PlatformTest, ConfigurationReadsPlistAndToleratesBadFiles)
{
    EXPECT_TRUE(Configuration::load().isEmpty());  // missing

    writeFile(QStringLiteral("bundle/perfume-config.plist"), "<html>not a plist</html>");
    EXPECT_TRUE(Configuration::load().isEmpty());  // unreadable

    QVariantMap config;
    config.insert(QStringLiteral("home_page_timeout"), 90.5);
    config.insert(QStringLiteral("retailer"), QStringLiteral("Maison Ébène"));
    config.insert(QStringLiteral("languages"), QVariantList{QStringLiteral("en"), QStringLiteral("fr")});
    config.insert(QStringLiteral("consolidated_brand_search_on"), true);
    // A dictionary inside an array, so that nested values are shown to survive the round trip as
    // well.
    QVariantMap item;
    item.insert(QStringLiteral("query"), QStringLiteral("select * from fragrance"));
    config.insert(QStringLiteral("explore_items"), QVariantList{item});
    ASSERT_TRUE(PropertyList::writeFileAtomically(dir_.filePath(QStringLiteral("bundle/perfume-config.plist")), config));

    const QVariantMap loaded = Configuration::shared();
    EXPECT_DOUBLE_EQ(loaded.value(Configuration::kHomePageTimeout).toDouble(), 90.5);
    EXPECT_EQ(loaded.value(Configuration::kRetailer).toString(), QStringLiteral("Maison Ébène"));
    // Written as a list of variants and read as a list of texts; toStringList() converts the
    // entries one by one.
    EXPECT_EQ(loaded.value(Configuration::kLanguages).toStringList(), (QStringList{"en", "fr"}));
    EXPECT_TRUE(loaded.value(Configuration::kConsolidatedBrandSearchOn).toBool());
    EXPECT_EQ(loaded.value(Configuration::kExploreItems).toList().value(0).toMap().value("query").toString(),
              QStringLiteral("select * from fragrance"));
    // A key the file does not set stays out of the map, so callers have to supply their own
    // default.
    EXPECT_FALSE(loaded.contains(Configuration::kImageLocation));
}

// The retailer's overlay in the configuration folder, read over the bundle's
// file key by key.
class ConfigurationOverlayTest : public PlatformTest {
protected:
    // The base class goes first, because the paths below need its temporary folder. The overlay
    // folder is named but not created, so each test starts without an overlay and sees the
    // bundle's three values.
    void SetUp() override
    {
        PlatformTest::SetUp();
        saved_ = qgetenv("KIVO_CONFIG_DIR");
        qputenv("KIVO_CONFIG_DIR", dir_.filePath(QStringLiteral("etc/kivo")).toUtf8());
        QVariantMap bundle;
        bundle.insert(QStringLiteral("retailer"), QStringLiteral("Maison Orvelle"));
        bundle.insert(QStringLiteral("languages"), QVariantList{QStringLiteral("en"), QStringLiteral("fr")});
        bundle.insert(QStringLiteral("home_page_timeout"), 90.0);
        ASSERT_TRUE(PropertyList::writeFileAtomically(dir_.filePath(QStringLiteral("bundle/perfume-config.plist")),
                                                      bundle));
    }
    void TearDown() override
    {
        qputenv("KIVO_CONFIG_DIR", saved_);
        PlatformTest::TearDown();
    }
    QByteArray saved_;
};

// Covers the three ways a key can occur: in both files (retailer, home_page_timeout), in the
// overlay only (service_url) and in the bundle only (languages).
TEST_F(ConfigurationOverlayTest, OverlayWinsKeyByKeyAndTheBundleFillsTheRest)
{
    EXPECT_EQ(Configuration::overlayPath(), dir_.filePath(QStringLiteral("etc/kivo/perfume-config.plist")));
    QVariantMap overlay;
    overlay.insert(QStringLiteral("retailer"), QStringLiteral("Parfumerie Lys"));
    overlay.insert(QStringLiteral("home_page_timeout"), 45.0);
    overlay.insert(QStringLiteral("service_url"), QStringLiteral("https://catalogue.example.invalid"));
    // SetUp() only names this folder, so it is made before the file is written into it.
    QDir().mkpath(dir_.filePath(QStringLiteral("etc/kivo")));
    ASSERT_TRUE(PropertyList::writeFileAtomically(Configuration::overlayPath(), overlay));

    test::LogCapture log;
    const QVariantMap config = Configuration::shared();
    EXPECT_EQ(config.value(Configuration::kRetailer).toString(), QStringLiteral("Parfumerie Lys"));
    EXPECT_DOUBLE_EQ(config.value(Configuration::kHomePageTimeout).toDouble(), 45.0);
    EXPECT_EQ(config.value(Configuration::kServiceUrl).toString(), QStringLiteral("https://catalogue.example.invalid"));
    EXPECT_EQ(config.value(Configuration::kLanguages).toStringList(), (QStringList{"en", "fr"}));  // from the bundle
    // An overlay that reads well must leave no log line, so that a line about it always means
    // trouble.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(ConfigurationOverlayTest, BrokenOrMissingOverlayLeavesTheBundleValues)
{
    struct Case {
        const char* name;
        const char* content;  // null: no overlay file
        bool logged;
    };
    // Each broken overlay has to be dropped whole. The file that is cut short breaks off inside
    // the retailer's value, and that "Ha" must not reach the result. The array is a well-formed
    // property list, but without keys to lay over the bundle's.
    const Case cases[] = {
        {"no overlay", nullptr, false},
        {"not a property list", "<html>retailer</html>", true},
        {"cut short", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>retailer</key><string>Ha", true},
        {"an array, not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", true},
        {"empty file", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous round wrote, so that the cases do not depend on their order.
        QFile::remove(Configuration::overlayPath());
        // The empty-file case has an empty text, not a null one, so its file is written and must
        // be reported, whereas a missing overlay is normal and silent.
        if (c.content != nullptr) {
            writeFile(QStringLiteral("etc/kivo/perfume-config.plist"), c.content);
        }
        test::LogCapture log;
        // load() instead of shared(), so that every round reads the files again.
        const QVariantMap config = Configuration::load();
        EXPECT_EQ(config.value(Configuration::kRetailer).toString(), QStringLiteral("Maison Orvelle"));
        EXPECT_EQ(config.value(Configuration::kLanguages).toStringList(), (QStringList{"en", "fr"}));
        const QStringList lines = log.messages();
        if (c.logged) {
            // An ASSERT because first() below needs a non-empty list. It ends the whole test, so
            // the remaining cases are skipped when it fails.
            ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.first().contains(Configuration::overlayPath())) << lines.first().toStdString();
            EXPECT_TRUE(lines.first().contains(QStringLiteral("ignored")));
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
    }
}

TEST(ServiceManager, TheWatchdogIsTakenOnlyWhenItIsMeantForThisProcess)
{
    struct Case {
        const char* name;
        const char* usec;  // null: unset
        const char* pid;   // null: unset; "self": this process
        qint64 expected;   // microseconds; 0: no watchdog
    };
    // An unset pid means that the interval is accepted, while a pid naming another process rules
    // it out. Text that is not a number and a zero both count as no watchdog.
    const Case cases[] = {
        {"no watchdog", nullptr, nullptr, 0},
        {"handed down by a launcher that cleared the pid", "30000000", nullptr, 30000000},
        {"for this process", "400000", "self", 400000},
        {"for another process", "400000", "1", 0},
        {"not a number", "soon", nullptr, 0},
        {"zero", "0", nullptr, 0},
    };
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The restoring lines use this to unset again what was not set before.
    const QByteArray savedUsec = qgetenv("WATCHDOG_USEC");
    const QByteArray savedPid = qgetenv("WATCHDOG_PID");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.usec != nullptr ? qputenv("WATCHDOG_USEC", c.usec) : qunsetenv("WATCHDOG_USEC");
        if (c.pid == nullptr) {
            qunsetenv("WATCHDOG_PID");
        } else {
            // This process's number is known only at run time, so the table holds the word "self"
            // in its place.
            qputenv("WATCHDOG_PID", qstrcmp(c.pid, "self") == 0 ? QByteArray::number(getpid()) : QByteArray(c.pid));
        }
        const auto interval = ServiceManager::watchdogInterval(getpid());
        // An absent interval is turned into 0 to match the table's way of writing "no watchdog".
        EXPECT_EQ(interval ? interval->count() : 0, c.expected);
    }
    savedUsec.isNull() ? qunsetenv("WATCHDOG_USEC") : qputenv("WATCHDOG_USEC", savedUsec);
    savedPid.isNull() ? qunsetenv("WATCHDOG_PID") : qputenv("WATCHDOG_PID", savedPid);

    WatchdogPinger pinger(std::chrono::microseconds(30000000));
    // The pinger runs at half the interval: 30000000 microseconds are 30 seconds, so it pings
    // every 15000 milliseconds. One late ping then still falls within the limit.
    EXPECT_EQ(pinger.period(), std::chrono::milliseconds(15000));
}

// JOURNAL_STREAM holds the device and inode numbers of the journal's stream, joined by a colon. A
// plain file plays the part of standard error here, since its numbers can be read with fstat().
TEST(ServiceManager, LogLinesGoToTheJournalOnlyWhenStandardErrorIsItsStream)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("stream")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    struct stat info {};
    ASSERT_EQ(fstat(file.handle(), &info), 0);
    // Saved after the last ASSERT. The checks from here on are EXPECTs, which do not leave the
    // test, so the restoring line further down is reached even when one fails.
    const QByteArray saved = qgetenv("JOURNAL_STREAM");
    const QByteArray matching = QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ':' +
                                QByteArray::number(static_cast<qulonglong>(info.st_ino));
    qputenv("JOURNAL_STREAM", matching);
    EXPECT_TRUE(ServiceManager::isJournalStream(file.handle()));
    // Same device, but an inode one higher: a match on the device alone must not be enough.
    qputenv("JOURNAL_STREAM", QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ':' +
                                  QByteArray::number(static_cast<qulonglong>(info.st_ino) + 1));
    EXPECT_FALSE(ServiceManager::isJournalStream(file.handle()));  // a stream the kiosk's stderr is not
    qputenv("JOURNAL_STREAM", "garbage");
    EXPECT_FALSE(ServiceManager::isJournalStream(file.handle()));
    qunsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(ServiceManager::isJournalStream(file.handle()));
    saved.isNull() ? qunsetenv("JOURNAL_STREAM") : qputenv("JOURNAL_STREAM", saved);

    // These are the syslog levels, where a lower number is more severe. Level 5, notice, has no Qt
    // message type and is skipped.
    EXPECT_EQ(ServiceManager::journalPriority(QtDebugMsg), 7);
    EXPECT_EQ(ServiceManager::journalPriority(QtInfoMsg), 6);
    EXPECT_EQ(ServiceManager::journalPriority(QtWarningMsg), 4);
    EXPECT_EQ(ServiceManager::journalPriority(QtCriticalMsg), 3);
    EXPECT_EQ(ServiceManager::journalPriority(QtFatalMsg), 2);
}

TEST(ServiceManager, JournalEntriesCarryTheCallersPositionOrNone)
{
    // Collects the values of every field with this name, so comparing with a one-entry list checks
    // the value and also that the field occurs once. The equals sign is part of the match, which
    // keeps a longer name with the same start out. For "CODE_LINE=42" the nine letters of the name
    // and the sign are skipped, leaving "42".
    const auto named = [](const QList<QByteArray>& fields, const QByteArray& name) {
        QList<QByteArray> found;
        for (const QByteArray& field : fields) {
            if (field.startsWith(name + '=')) {
                found << field.mid(name.size() + 1);
            }
        }
        return found;
    };
    // The source as the build names it: from the top of the tree, or as a
    // compiler cache handed it over, relative to the build folder.
    for (const char* file : {"app/KioskApplication.cpp", "./app/KioskApplication.cpp", "../../app/KioskApplication.cpp"}) {
        SCOPED_TRACE(file);
        const QMessageLogContext caller(file, 42, "void kivo::KioskApplication::start()", "kivo.app");
        const QList<QByteArray> fields = ServiceManager::journalFields(QtWarningMsg, caller, "picture missing");
        EXPECT_EQ(named(fields, "MESSAGE"), QList<QByteArray>{"picture missing"});
        EXPECT_EQ(named(fields, "PRIORITY"), QList<QByteArray>{"4"});
        EXPECT_EQ(named(fields, "QT_CATEGORY"), QList<QByteArray>{"kivo.app"});
        // All three spellings must come out as the path from the top of the tree, so that a search
        // of the journal by file finds the entries of every build.
        EXPECT_EQ(named(fields, "CODE_FILE"), QList<QByteArray>{"app/KioskApplication.cpp"});
        EXPECT_EQ(named(fields, "CODE_LINE"), QList<QByteArray>{"42"});
        EXPECT_EQ(named(fields, "CODE_FUNC"), QList<QByteArray>{"void kivo::KioskApplication::start()"});
    }
    // A line without a position (a build without it, a library) has none.
    const QMessageLogContext unknown(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(ServiceManager::journalFields(QtCriticalMsg, unknown, "x"),
              (QList<QByteArray>{"MESSAGE=x", "PRIORITY=3", "QT_CATEGORY=default"}));
}

// Adds one folder per step, and the order matters: the "resources" folder takes precedence, so
// creating it earlier would hide the share-folder case.
TEST(InstallLayout, ProgramsFindTheBundleBesideThemOrInTheirShareFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    QDir().mkpath(bin);
    // Neither folder: the build-tree name, so the error names what is missing.
    EXPECT_EQ(InstallLayout::bundleForProgramIn(bin), QDir(bin).filePath(QStringLiteral("resources")));
    QDir().mkpath(root.filePath(QStringLiteral("usr/share/kivo")));
    // The paths are compared as text, so the result must be free of "..", although the share
    // folder is reached from usr/bin by going up.
    EXPECT_EQ(InstallLayout::bundleForProgramIn(bin), root.filePath(QStringLiteral("usr/share/kivo")));
    // A build tree's bundle beside the program comes first.
    QDir().mkpath(QDir(bin).filePath(QStringLiteral("resources")));
    EXPECT_EQ(InstallLayout::bundleForProgramIn(bin), QDir(bin).filePath(QStringLiteral("resources")));
}

TEST_F(PlatformTest, BundleResourcesStayInsideTheBundle)
{
    writeFile(QStringLiteral("bundle/logo.png"), "x");
    // Really exists one level above the bundle, so the null result for "../outside" below comes
    // from the path leaving the bundle and not from a missing file.
    writeFile(QStringLiteral("outside.png"), "x");
    EXPECT_FALSE(Bundle::pathForResource(QStringLiteral("logo"), QStringLiteral("png")).isEmpty());
    // The extension may be part of the name when the type is left empty.
    EXPECT_FALSE(Bundle::pathForResource(QStringLiteral("logo.png"), {}).isEmpty());
    EXPECT_TRUE(Bundle::pathForResource(QStringLiteral("missing"), QStringLiteral("png")).isNull());
    EXPECT_TRUE(Bundle::pathForResource(QStringLiteral("../outside"), QStringLiteral("png")).isNull());
    // The bundle holds nothing but the logo here, so the version text must not depend on a file in
    // it.
    EXPECT_FALSE(Bundle::versionString().isEmpty());
}

// Posts from a second thread and compares thread ids: the observer has to run on the posting
// thread, before post() returns. The center is shared by the whole process, hence the names
// starting with "test.".
TEST(NotificationCenterTest, DeliversSynchronouslyByNameUntilRemoved)
{
    auto& center = NotificationCenter::defaultCenter();
    int shutdowns = 0;
    int others = 0;
    std::thread::id deliveredOn;
    // The tokens are declared after the counters their callbacks refer to, so they are destroyed
    // first and no observer outlives those variables.
    ObserverToken a(center.addObserver(QStringLiteral("test.shutdown"), [&](const QVariant&) {
        ++shutdowns;
        deliveredOn = std::this_thread::get_id();
    }));
    ObserverToken b(center.addObserver(QStringLiteral("test.other"), [&](const QVariant&) { ++others; }));

    std::thread poster([&] { center.post(QStringLiteral("test.shutdown")); });
    // Taken before join(), after which get_id() no longer names the thread. The join also makes
    // the plain counters safe to read here without a lock.
    const auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(deliveredOn, posterId);

    a.reset();
    center.post(QStringLiteral("test.shutdown"));
    EXPECT_EQ(shutdowns, 1);
}

// The callback drops its own registration while post() is still calling it. This would hang if
// post() held an ordinary mutex that removal also needs, and could break a walk over a list that
// removal changes.
TEST(NotificationCenterTest, ObserverMayRemoveItselfWhilePosted)
{
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    // Declared empty first, because the callback needs a variable to refer to before addObserver()
    // has returned anything to put in it.
    ObserverToken token;
    token = ObserverToken(center.addObserver(QStringLiteral("test.self"), [&](const QVariant&) {
        ++calls;
        token.reset();
    }));
    center.post(QStringLiteral("test.self"));
    // Finds no observer left; the count would be 2 if the removal during the first post had not
    // taken effect.
    center.post(QStringLiteral("test.self"));
    EXPECT_EQ(calls, 1);
}
