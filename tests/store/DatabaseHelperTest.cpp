/*
 * Checks how the catalogue file is installed, opened, replaced, closed and read, by putting real
 * SQLite files into a scratch documents folder and a scratch bundle. A test sets the starting
 * state (catalogue, bundle copy, stored flags), calls DatabaseHelper, and then reads createdon or
 * the update date through DataUpdateManager to see which catalogue is in use. Reading is itself a
 * step: the first query opens the connection, and that is when a first installation happens. Flags
 * and files must therefore be in place before the first query. The fixture counts notifications
 * and install passes, so tests can also tell what was announced and what was left alone.
 */
#include "tests/support/TestSupport.h"

#include "platform/core/Documents.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "store/DataUpdateManager.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"
#include "store/Notifications.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QFileInfo>

#include <sqlite3.h>

#include <sys/stat.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// The third client_profile value is createdon, which createdOn() reads back. It differs between
// the three row sets (2017-03-09, old, new), so one string tells which catalogue is installed.
const QString kBundleRows = QStringLiteral("INSERT INTO data_update VALUES (1, 1500000000.5);"
                                           "INSERT INTO client_profile VALUES (1, 'bundle', '2017-03-09');");
const QString kOldRows = QStringLiteral("INSERT INTO data_update VALUES (1, 1000);"
                                        "INSERT INTO client_profile VALUES (1, 'old', 'old');");
const QString kNewRows = QStringLiteral("INSERT INTO data_update VALUES (1, 1600000000);"
                                        "INSERT INTO client_profile VALUES (1, 'new', 'new');"
                                        "INSERT INTO fragrance (id, name) VALUES (1, 'Rose Noire');");

// The counters start at zero for every test, because GoogleTest builds a new fixture object each
// time. Opening or closing in the body may raise them, so several tests compare against a value
// taken just before the call.
class DatabaseHelperTest : public ScratchEnvironment {
protected:
    void SetUp() override
    {
        ScratchEnvironment::SetUp();
        shutdown_ = ObserverToken(NotificationCenter::defaultCenter().addObserver(
            kDatabaseShutdownNotification, [this](const QVariant&) { ++shutdowns_; }));
        replaced_ = ObserverToken(NotificationCenter::defaultCenter().addObserver(
            kDatabaseReplacedNotification, [this](const QVariant&) { ++replacements_; }));
        // Stands in for the work done after an installation. It queries the catalogue from inside
        // the opening, so an opening that could not be re-entered would hang or fail here instead
        // of going unnoticed.
        DatabaseHelper::sharedInstance().setInstallPass([this] {
            ++imagePasses_;
            // The pass reads the catalogue, re-entering the connection's opening.
            passSawDate_ = DataUpdateManager().lastUpdateDate().has_value();
        });
    }
    void TearDown() override
    {
        // The observers capture this fixture, so they are dropped before the base class tears
        // down. Otherwise a notification posted during that teardown would still reach the
        // counters.
        shutdown_.reset();
        replaced_.reset();
        ScratchEnvironment::TearDown();
    }
    QString installed() const { return DatabaseHelper::databasePath(); }
    // Uses a new manager per call, and the query opens the connection if none is open. In several
    // tests this call is what triggers the installation, not just a check of its result.
    QString createdOn() { return DataUpdateManager().dbCreatedDate(); }
    // Marks the install flags as a device that has run before.
    void markInstalled()
    {
        // With this flag stored, the first query keeps the installed file even if a bundle copy
        // exists. Without it the start counts as a first one and the bundle copy is put over the
        // old rows.
        UserDefaults::standard().setObject(DeviceManager::kV3UpdateCompleteKey, QStringLiteral("done"));
        writeCatalogue(installed(), kOldRows);
    }

    ObserverToken shutdown_;
    ObserverToken replaced_;
    int shutdowns_ = 0;
    int replacements_ = 0;
    int imagePasses_ = 0;
    bool passSawDate_ = false;
};

}  // namespace

// The update flag is unset and both files exist, so opening must copy the bundle over the old
// catalogue, store the flag and run the pass once.
TEST_F(DatabaseHelperTest, FirstUseReplacesOldCatalogueWithBundleCopyOnce)
{
    writeBundleCatalogue(kBundleRows);
    writeCatalogue(installed(), kOldRows);

    sqlite3* first = DatabaseHelper::sharedInstance().database();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(createdOn(), QStringLiteral("2017-03-09"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(DeviceManager::kV3UpdateCompleteKey), QStringLiteral("done"));
    EXPECT_EQ(imagePasses_, 1);
    // True only if the query made inside the pass found a date, which shows the new catalogue was
    // already readable when the pass ran.
    EXPECT_TRUE(passSawDate_);

    // Second call: the same connection, the installed file untouched.
    runSql(bundleFile(QStringLiteral("perfume_database.sqlite")), QStringLiteral("UPDATE client_profile SET createdon='changed'"));
    // A separate DatabaseHelper object returns the same pointer, so the connection belongs to the
    // process and not to the object. The changed bundle date must not show up, since that would
    // mean a second copy.
    EXPECT_EQ(DatabaseHelper().database(), first);
    EXPECT_EQ(createdOn(), QStringLiteral("2017-03-09"));
    EXPECT_EQ(imagePasses_, 1);
}

// The file's identity: a copy renamed into place is a new file.
ino_t fileId(const QString& path)
{
    struct stat info {};
    // Yields 0 when the file cannot be examined. Two missing files would then compare equal, which
    // is why the caller first asserts that the identity is not 0.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Compares file identities rather than contents, because a repeated copy of the same bundle would
// have identical rows and could not be noticed by a query.
TEST_F(DatabaseHelperTest, AForcedReinstallRightAfterTheFirstInstallationCopiesNothingMore)
{
    writeBundleCatalogue(kBundleRows);
    ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
    const ino_t first = fileId(installed());
    ASSERT_NE(first, 0u);
    DatabaseHelper::sharedInstance().forceDBReinstall();
    EXPECT_EQ(fileId(installed()), first);
    EXPECT_EQ(createdOn(), QStringLiteral("2017-03-09"));

    // Once the installed file has changed, a forced reinstall copies again.
    QThread::msleep(5);
    runSql(installed(), QStringLiteral("UPDATE client_profile SET createdon='changed'"));
    DatabaseHelper::sharedInstance().forceDBReinstall();
    // The copy is renamed into place, so a real reinstall gives the path a new identity, and the
    // date edited above returns to the bundle's value.
    EXPECT_NE(fileId(installed()), first);
    EXPECT_EQ(createdOn(), QStringLiteral("2017-03-09"));
}

TEST_F(DatabaseHelperTest, MissingBundleCopy)
{
    // Installed catalogue present, flag unset, no bundle copy: the old catalogue stays usable.
    writeCatalogue(installed(), kOldRows);
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    // The pass runs on this first start although there was no bundle copy to install.
    EXPECT_EQ(imagePasses_, 1);

    // Nothing installed and nothing to install: an empty catalogue, every query finds nothing.
    DatabaseHelper::sharedInstance().closeDatabase();
    // The file is removed after closing. An open connection would keep reading the deleted file on
    // a POSIX system, and the queries below would still find the old rows.
    QFile::remove(installed());
    EXPECT_TRUE(createdOn().isNull());
    EXPECT_FALSE(DataUpdateManager().lastUpdateDate().has_value());
}

// One manager is kept across the close on purpose: its next query must work on a new connection
// rather than on a statement prepared for the closed one.
TEST_F(DatabaseHelperTest, CloseDatabaseNotifiesAndQueriesReopen)
{
    markInstalled();
    DataUpdateManager manager;
    EXPECT_EQ(manager.dbCreatedDate(), QStringLiteral("old"));
    const int before = shutdowns_;
    DatabaseHelper::sharedInstance().closeDatabase();
    EXPECT_EQ(shutdowns_, before + 1);
    // The change below is only seen if the statement is prepared again on a new connection.
    runSql(installed(), QStringLiteral("UPDATE client_profile SET createdon='reopened'"));
    EXPECT_EQ(manager.dbCreatedDate(), QStringLiteral("reopened"));
    // Closing with no open connection still posts.
    DatabaseHelper::sharedInstance().closeDatabase();
    DatabaseHelper::sharedInstance().closeDatabase();
    // One close above and two here make three. The query in between had reopened the connection,
    // so the first of these two closes an open connection and the second closes nothing, yet both
    // post.
    EXPECT_EQ(shutdowns_, before + 3);
}

TEST_F(DatabaseHelperTest, LastUpdateDateAndStamp)
{
    markInstalled();
    DataUpdateManager manager;
    ASSERT_TRUE(manager.lastUpdateDate().has_value());
    // The stored value is in seconds, so 1000 in the table becomes 1,000,000 milliseconds.
    EXPECT_EQ(manager.lastUpdateDate()->toMSecsSinceEpoch(), 1000 * 1000);

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    manager.stampData();
    // The comparison is a lower bound, since the clock may pass into the next second between
    // taking the value and stamping.
    EXPECT_GE(manager.lastUpdateDate()->toSecsSinceEpoch(), before);

    runSql(installed(), QStringLiteral("DELETE FROM data_update; DELETE FROM client_profile;"));
    // With the rows gone, the date is absent and the text is null; neither falls back to the value
    // read earlier by the same manager.
    EXPECT_FALSE(manager.lastUpdateDate().has_value());
    EXPECT_TRUE(manager.dbCreatedDate().isNull());
}

// Both flag and old catalogue are present, so the bundle copy is ignored until the reinstall is
// forced. The open connection has to be shut down for the exchange, which posts exactly one
// notification.
TEST_F(DatabaseHelperTest, ForceReinstallInstallsBundleCopy)
{
    markInstalled();
    writeBundleCatalogue(kBundleRows);
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    const int before = shutdowns_;
    DatabaseHelper::sharedInstance().forceDBReinstall();
    EXPECT_EQ(shutdowns_, before + 1);
    EXPECT_EQ(createdOn(), QStringLiteral("2017-03-09"));
}

TEST_F(DatabaseHelperTest, ForceReinstallWithoutBundleCopyKeepsCatalogue)
{
    markInstalled();
    DatabaseHelper::sharedInstance().forceDBReinstall();
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
}

// A refusal must be decided before anything is closed. The unchanged shutdown count and the
// identical connection pointer show that the running catalogue was not touched while the candidate
// was examined.
TEST_F(DatabaseHelperTest, ReplaceRefusalsLeaveCatalogueAndConnectionAndRemoveTheFile)
{
    markInstalled();
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    sqlite3* connection = DatabaseHelper::sharedInstance().database();

    // A path with no file and a null path are handled alike: a log message and no change.
    for (const QString& path : {documentsFile(QStringLiteral("absent.sqlite")), QString()}) {
        LogCapture log;
        DatabaseHelper::sharedInstance().replaceDatabase(path);
        EXPECT_TRUE(log.contains(QStringLiteral("no new database")));
    }
    const QString candidate = documentsFile(QStringLiteral("newDatabase.sqlite"));
    // Each entry builds its own kind of bad file at the candidate path and names the log text
    // expected for it. The previous file was removed by its refusal, so every round starts with a
    // free path.
    for (const RefusedCatalogue& c : refusedCatalogues()) {
        SCOPED_TRACE(c.name);
        c.make(candidate);
        LogCapture log;
        const int shutdownsBefore = shutdowns_;
        DatabaseHelper::sharedInstance().replaceDatabase(candidate);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.reason))) << log.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shutdowns_, shutdownsBefore);
        EXPECT_EQ(replacements_, 0);
        EXPECT_EQ(DatabaseHelper::sharedInstance().database(), connection);
        EXPECT_EQ(createdOn(), QStringLiteral("old"));
        // The refused download is gone, and nothing of it is left beside
        // the installed catalogue.
        EXPECT_FALSE(QFileInfo::exists(candidate));
        EXPECT_EQ(QDir(documentsPath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files), QStringList());
    }
}

// Separates a bad candidate from a failed copy. A refused file is deleted, but an acceptable one
// stays on disk when the copying fails, so the same call can succeed later.
TEST_F(DatabaseHelperTest, AFailedInstallKeepsTheCatalogueAndAnnouncesNothing)
{
    markInstalled();
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    const QString candidate = documentsFile(QStringLiteral("newDatabase.sqlite"));
    writeAcceptableCatalogue(candidate, QStringLiteral("new"), 2000, 400);
    // The limit below is 65,536 bytes. A smaller candidate would be copied completely and the
    // failure would never occur.
    ASSERT_GT(QFileInfo(candidate).size(), 64 * 1024);
    {
        // The copy beside the installed file fails part-way, as on a full disk.
        FileSizeLimit limit(64 * 1024);
        LogCapture log;
        DatabaseHelper::sharedInstance().replaceDatabase(candidate);
        EXPECT_TRUE(log.contains(QStringLiteral("could not copy")));
    }
    EXPECT_EQ(replacements_, 0);
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    EXPECT_EQ(QDir(documentsPath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files), QStringList());
    // A good file that could not be installed is not thrown away.
    EXPECT_TRUE(QFileInfo::exists(candidate));

    // The limit ended with its block, so the second attempt succeeds with the very same file and
    // posts the one replacement notification.
    DatabaseHelper::sharedInstance().replaceDatabase(candidate);
    EXPECT_EQ(replacements_, 1);
    // This test writes no bundle copy, so the date comes from the candidate made by
    // writeAcceptableCatalogue.
    EXPECT_EQ(createdOn(), QStringLiteral("2017-03-09"));
}

// The update flag is set in each case, so the bundle copy arrives because the installed file
// failed its check, not because this looks like a first start.
TEST_F(DatabaseHelperTest, AnUnreadableInstalledCatalogueIsReplacedByTheBundleCopyAtStart)
{
    struct Case {
        const char* name;
        void (*damage)(const QString& path);
    };
    // The cases need different checks. SQLite opens a zero-byte file as a valid empty database,
    // and a file with a dropped table is also well formed, so a successful open alone does not
    // prove the catalogue usable.
    const Case cases[] = {
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(8192, 'x'));
         }},
        {"a damaged schema page", [](const QString& path) { overwritePages(path, 1, 2); }},
        {"a table missing", [](const QString& path) { runSql(path, QStringLiteral("DROP TABLE fragrance;")); }},
        {"zero bytes", [](const QString& path) { QFile(path).resize(0); }},
    };
    writeBundleCatalogue(kBundleRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        markInstalled();
        c.damage(installed());
        LogCapture log;
        EXPECT_EQ(createdOn(), QStringLiteral("2017-03-09"));
        EXPECT_TRUE(log.contains(QStringLiteral("the installed catalogue cannot be read")));
        EXPECT_TRUE(log.contains(QStringLiteral("the bundled copy is installed")));
        // Closing makes the next round open and examine its newly damaged file instead of
        // continuing on this connection.
        DatabaseHelper::sharedInstance().closeDatabase();
    }
    // A readable catalogue is left alone, even with an empty data_update.
    markInstalled();
    // Missing rows are not damage: the table still exists, so the old catalogue must survive
    // although it has no update date.
    runSql(installed(), QStringLiteral("DELETE FROM data_update;"));
    LogCapture log;
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    EXPECT_FALSE(log.contains(QStringLiteral("cannot be read")));
}

TEST_F(DatabaseHelperTest, ReplaceInstallsCandidateOverStaleJournal)
{
    markInstalled();
    EXPECT_EQ(createdOn(), QStringLiteral("old"));

    // A hot journal of the old file, as a crash mid-transaction leaves it: it
    // must not be rolled into the new catalogue.
    {
        const QString scratchCopy = documentsFile(QStringLiteral("scratch.sqlite"));
        // The transaction runs on a scratch copy, so the installed file keeps its old rows and
        // only the journal is carried over to it.
        QFile::copy(installed(), scratchCopy);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(scratchCopy).constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN; UPDATE client_profile SET createdon='x';"
                         "INSERT INTO client_profile VALUES (2, 'junk', 'junk');",
                     nullptr, nullptr, nullptr);
        // Copied while the transaction is open, because in DELETE mode the rollback below removes
        // the journal. SQLite finds a journal by the database name plus "-journal", so this one
        // would be taken as belonging to the installed file.
        QFile::copy(scratchCopy + QStringLiteral("-journal"), installed() + QStringLiteral("-journal"));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(QFileInfo::exists(installed() + QStringLiteral("-journal")));

    const QString candidate = documentsFile(QStringLiteral("newDatabase.sqlite"));
    writeCatalogue(candidate, kNewRows);
    DatabaseHelper::sharedInstance().replaceDatabase(candidate);
    EXPECT_EQ(replacements_, 1);
    EXPECT_EQ(createdOn(), QStringLiteral("new"));
    EXPECT_EQ(DataUpdateManager().lastUpdateDate()->toSecsSinceEpoch(), 1600000000);
    // Reads the file directly, past the shared connection. The candidate has one profile row, so
    // any other count means old pages got into it.
    EXPECT_EQ(queryValue(installed(), QStringLiteral("select count(*) from client_profile")), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(candidate));  // the candidate stays where it was
}

// WAL mode is recorded in the database file itself, so a plain byte copy would carry it along and
// the installed catalogue would create -wal and -shm files when opened.
TEST_F(DatabaseHelperTest, AWalModeCandidateIsInstalledWithoutCompanionFiles)
{
    markInstalled();
    const QString candidate = documentsFile(QStringLiteral("newDatabase.sqlite"));
    writeCatalogue(candidate, kNewRows);
    runSql(candidate, QStringLiteral("PRAGMA journal_mode=WAL;"));
    // Bytes 18 and 19 of the header say WAL mode (2) or the rollback journal (1).
    auto headerMode = [](const QString& path) {
        QFile file(path);
        const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
        // A missing or short file gives -1, which matches neither mode and so fails the
        // comparison.
        return header.size() == 20 ? int(header.at(18)) : -1;
    };
    ASSERT_EQ(headerMode(candidate), 2);

    EXPECT_TRUE(DatabaseHelper::sharedInstance().replaceDatabase(candidate));
    EXPECT_EQ(createdOn(), QStringLiteral("new"));
    DatabaseHelper::sharedInstance().closeDatabase();
    EXPECT_EQ(headerMode(installed()), 1);
    // The first pattern also matches the catalogue itself, which is why the expected list holds
    // that one name. The -wal and -shm patterns would catch leftovers of the candidate too.
    QStringList companions = QDir(Documents::path())
                                 .entryList({QStringLiteral("perfume_database.sqlite*"), QStringLiteral("*-wal"),
                                             QStringLiteral("*-shm"), QStringLiteral("*.tmp-*")},
                                            QDir::Files | QDir::Hidden);
    // The search index is built beside a new catalogue on a thread of its
    // own, so its files may or may not be there yet; they are not the
    // candidate's.
    companions.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("perfume_database.sqlite-search")); });
    EXPECT_EQ(companions, QStringList{QStringLiteral("perfume_database.sqlite")});
}

TEST_F(DatabaseHelperTest, FailedCopyKeepsPreviousCatalogue)
{
    markInstalled();
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    // A bundle copy that cannot be read (here a folder in its place): the copy
    // fails, and the installed catalogue stays whole.
    QDir().mkpath(bundleFile(QStringLiteral("perfume_database.sqlite")));
    DatabaseHelper::sharedInstance().forceDBReinstall();
    EXPECT_EQ(createdOn(), QStringLiteral("old"));
    EXPECT_EQ(QDir(documentsPath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files), QStringList());
}

// Covers both ends of the copy: a destination folder that does not exist and cannot be created
// under /proc, then a source that is absent. Each must be reported as false.
TEST_F(DatabaseHelperTest, InstallFileFailsWholeOnUnwritableFolder)
{
    const QString source = documentsFile(QStringLiteral("source.sqlite"));
    writeCatalogue(source, kNewRows);
    EXPECT_FALSE(DatabaseHelper::installFile(source, QStringLiteral("/proc/kivo-no-such-dir/perfume_database.sqlite")));
    EXPECT_FALSE(DatabaseHelper::installFile(documentsFile(QStringLiteral("absent")), installed()));
}

// A fixed catalogue bypasses the installation completely. The bundle copy is there and the flag is
// unset, which would normally cause a first installation, yet no file, flag or pass may result.
TEST_F(DatabaseHelperTest, FixedCatalogueIsReadOnlyAndInstallsNothing)
{
    const QString file = documentsFile(QStringLiteral("inspect.sqlite"));
    writeCatalogue(file, kNewRows);
    writeBundleCatalogue(kBundleRows);
    DatabaseHelper::useFixedCatalogue(file);
    EXPECT_EQ(createdOn(), QStringLiteral("new"));
    DataUpdateManager().stampData();
    // The stamp has no effect on a catalogue opened read-only, so the date is still the one
    // written by kNewRows.
    EXPECT_EQ(DataUpdateManager().lastUpdateDate()->toSecsSinceEpoch(), 1600000000);
    EXPECT_FALSE(QFileInfo::exists(installed()));
    EXPECT_FALSE(UserDefaults::standard().hasKey(DeviceManager::kV3UpdateCompleteKey));
    EXPECT_EQ(imagePasses_, 0);
}

// Lost flags look just like a first start, where the bundle copy would overwrite the newer
// catalogue. What tells them apart is that the settings file exists but cannot be parsed.
TEST_F(DatabaseHelperTest, LostSettingsAreNoFirstStartAndKeepTheInstalledCatalogue)
{
    writeBundleCatalogue(kBundleRows);
    // A kiosk that had installed a newer, downloaded catalogue, and whose
    // settings file was cut off.
    writeCatalogue(installed(), kNewRows);
    {
        QFile settings(documentsFile(QStringLiteral("preferences.plist")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The text stops inside a key element, so it is not well-formed XML. The reload below
        // makes the defaults read this file in place of what they hold in memory.
        settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>kivo_to");
    }
    UserDefaults::standard().reload();
    LogCapture log;

    EXPECT_EQ(createdOn(), QStringLiteral("new"));
    EXPECT_TRUE(DeviceManager::isV3UpdateComplete());
    EXPECT_FALSE(DeviceManager::forceDBUpdate());
    EXPECT_EQ(imagePasses_, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("the settings were lost; the installed catalogue is kept")));
    EXPECT_TRUE(QFileInfo::exists(documentsFile(QStringLiteral("preferences.plist.unreadable"))));

    // The flags are stored again, so a later start keeps the catalogue too.
    UserDefaults::standard().reload();
    // This reload reads the file written during recovery. It parses normally, so the flags now
    // come from disk and no second recovery is reported.
    EXPECT_FALSE(UserDefaults::standard().wasRecoveredFromUnreadableFile());
    EXPECT_TRUE(DeviceManager::isV3UpdateComplete());
    EXPECT_FALSE(DeviceManager::forceDBUpdate());
}

// The two flags have opposite senses: forceDBUpdate() is true until its key is stored, while
// isV3UpdateComplete() is false until then. The latter looks at presence and not at the text, so
// "anything" counts as complete.
TEST_F(DatabaseHelperTest, DeviceManagerFlags)
{
    auto& defaults = UserDefaults::standard();
    EXPECT_TRUE(DeviceManager::forceDBUpdate());
    DeviceManager::forcedDBUpdateComplete();
    EXPECT_FALSE(DeviceManager::forceDBUpdate());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("db_update")), QStringLiteral("Done"));

    EXPECT_FALSE(DeviceManager::isV3UpdateComplete());
    defaults.setObject(QStringLiteral("v3_update_complete"), QStringLiteral("anything"));
    EXPECT_TRUE(DeviceManager::isV3UpdateComplete());

    EXPECT_TRUE(DeviceManager::getToken().isNull());
    defaults.setObject(QStringLiteral("kivo_token"), QStringLiteral("t0k3n"));
    EXPECT_EQ(DeviceManager::getToken(), QStringLiteral("t0k3n"));
}
