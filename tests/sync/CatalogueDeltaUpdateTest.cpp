/*
 * Checks how a kiosk with an outdated catalogue catches up with the service: through a delta when
 * the service still keeps the kiosk's own catalogue, or else through the whole file. Each case
 * lays out catalogues in a shelf folder served by a separate process, opens the local database
 * from the bundle copy, and runs either the full update or just the report request. Results are
 * read from content digests, the service's request log and the logged messages. The database
 * connection is shared, so it is closed and its file removed between cases.
 */
#include "store/CatalogueDelta.h"
#include "platform/core/Configuration.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"
#include "sync/CatalogueUpdate.h"
#include "sync/DeltaDownload.h"
#include "tests/sync/SyncTestSupport.h"

#include <QDir>
#include <QFile>

namespace kivo::test {
namespace {

const QString kToken = QStringLiteral("kiosk-delta-1");

// The rows of the catalogue the kiosk has installed, also on the service's
// shelf as the older file.
QString olderRows()
{
    return QStringLiteral("INSERT INTO data_update VALUES (1, 1000.25);"
                          "INSERT INTO client_profile VALUES (1, 'older', '2017-03-09');"
                          "INSERT INTO fragrance (id, name) VALUES (1, 'Rose Noire'), (2, 'Vetiver');"
                          "INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id) VALUES (1, 2);");
}

// Runs after olderRows() on the same file, and the two together make the newest catalogue. Four
// rows change: one each in data_update, client_profile and fragrance, plus a new recommendation.
// Fragrance 2 stays untouched, which a case below relies on.
const QString kNewerChanges = QStringLiteral(
    "UPDATE data_update SET last_update = 2000.5;"
    "UPDATE client_profile SET name = 'newer';"
    "UPDATE fragrance SET name = 'Rose Blanche' WHERE id = 1;"
    "INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id) VALUES (2, 1);");

class CatalogueDeltaUpdateTest : public SyncEnvironment {
protected:
    QString shelfFile(const QString& name) const
    {
        // Made on each call, because the first test deletes the whole folder at the start of every
        // case.
        QDir(scratch_.path()).mkpath(QStringLiteral("shelf"));
        return QDir(scratch_.filePath(QStringLiteral("shelf"))).filePath(name);
    }
};

TEST_F(CatalogueDeltaUpdateTest, AKioskBehindInstallsTheNewestFromTheDeltaOrElseTheWholeFile)
{
    struct Case {
        const char* name;
        bool olderOnShelf;         // the service keeps the kiosk's catalogue
        const char* localChange;   // how the installed copy differs from it
        bool delta;                // the delta is asked for
        const char* notUsed;       // the fallback's logged reason, if any
    };
    // The last two cases fail at different points. Renaming fragrance 2 alters a row the delta
    // leaves alone, so the delta applies but the resulting digest is wrong. Deleting fragrance 1
    // takes away a row the delta has to update, so it cannot be applied.
    const Case cases[] = {
        {"the delta fits", true, "", true, nullptr},
        {"no delta from a catalogue the service never had", false, "", false, nullptr},
        {"a row changed on the kiosk: the digest differs", true, "UPDATE fragrance SET name = 'x' WHERE id = 2;", true,
         "content digest is not the service's"},
        {"a row missing on the kiosk: the delta does not fit", true, "DELETE FROM fragrance WHERE id = 1;", true,
         "does not fit the installed catalogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(scratch_.filePath(QStringLiteral("shelf"))).removeRecursively();
        const QString newer = shelfFile(QStringLiteral("2.sqlite"));
        writeCatalogue(newer, olderRows() + kNewerChanges);
        if (c.olderOnShelf) {
            writeCatalogue(shelfFile(QStringLiteral("1.sqlite")), olderRows());
        }
        // The local change leaves last_update at 1000.25, so the service still offers its delta
        // and the difference only shows on the kiosk.
        writeBundleCatalogue(olderRows() + QString::fromUtf8(c.localChange));
        ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
        ServiceProcess service({"--catalogue", scratch_.filePath(QStringLiteral("shelf")), "--token", kToken,
                                "--store", scratch_.filePath("store.sqlite")});
        ASSERT_TRUE(service.isListening());
        configure(service.url());
        storeToken(kToken);
        // The count carries on from case to case, so each case compares with its own starting
        // value.
        const int before = replacedCount();
        LogCapture log;

        CatalogueUpdate::start(Configuration::load());
        ASSERT_TRUE(waitFor([&] { return replacedCount() == before + 1; }));
        ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));

        // Holds for the locally altered copies too, since the whole file replaces them after the
        // delta is turned down.
        EXPECT_EQ(CatalogueDelta::contentDigest(DatabaseHelper::databasePath()), CatalogueDelta::contentDigest(newer));
        const QString requests = service.errorOutput();
        EXPECT_EQ(requests.contains(QStringLiteral("GET /api/DeviceServices/DownloadDelta 200")), c.delta);
        // The whole file is fetched when no delta was asked for or when the delta was turned down,
        // so only the first case must do without it.
        EXPECT_EQ(requests.contains(QStringLiteral("GET /api/DeviceServices/DownloadSqlite 200")), c.notUsed || !c.delta);
        EXPECT_EQ(log.contains(QStringLiteral("catalogue delta not used")), c.notUsed != nullptr);
        if (c.notUsed) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.notUsed)));
        }
        for (const QString& leftover :
             {DeltaDownload::kDeltaFileName, DeltaDownload::kPatchedFileName, CatalogueUpdate::kDownloadFileName}) {
            EXPECT_FALSE(QFile::exists(documentsFile(leftover))) << leftover.toStdString();
        }
        DatabaseHelper::sharedInstance().closeDatabase();
        QFile::remove(DatabaseHelper::databasePath());
    }
}

TEST_F(CatalogueDeltaUpdateTest, TheReportOffersADeltaOnlyFromACatalogueTheServiceKept)
{
    writeCatalogue(shelfFile(QStringLiteral("1.sqlite")), olderRows());
    writeCatalogue(shelfFile(QStringLiteral("2.sqlite")), olderRows() + kNewerChanges);
    ServiceProcess service({"--catalogue", scratch_.filePath(QStringLiteral("shelf")), "--token", kToken, "--store",
                            scratch_.filePath("store.sqlite")});
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    storeToken(kToken);
    struct Case {
        const char* name;
        QString installedRows;
        bool offered;
    };
    // The second case has the older file's rows but the date 1000.5, which shows that the date
    // decides whether a delta is offered.
    const Case cases[] = {
        {"the older file's date", olderRows(), true},
        {"a date the shelf has no file for", QString(olderRows()).replace(QStringLiteral("1000.25"), QStringLiteral("1000.5")),
         false},
        {"the newest itself", olderRows() + kNewerChanges, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseHelper::sharedInstance().closeDatabase();
        QFile::remove(DatabaseHelper::databasePath());
        writeBundleCatalogue(c.installedRows);
        ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
        std::optional<CatalogueOffer> offer;
        std::atomic<bool> done = false;
        CatalogueService(Configuration::load()).checkForUpdate([&](const CatalogueOffer& answer) {
            // The answer is stored before the flag is raised, so the offer is complete once the
            // wait sees the flag.
            offer = answer;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done.load(); }));
        EXPECT_EQ(offer->prefersDelta(), c.offered);
        // The full size is that of the newest file in every case, even when the kiosk already has
        // it.
        EXPECT_EQ(offer->fullSize, QFileInfo(shelfFile(QStringLiteral("2.sqlite"))).size());
        if (c.offered) {
            EXPECT_EQ(offer->digest, CatalogueDelta::contentDigest(shelfFile(QStringLiteral("2.sqlite"))));
            // Four changed rows are a few hundred bytes.
            EXPECT_LT(*offer->deltaSize, 400);
        }
    }
}

}  // namespace
}  // namespace kivo::test
