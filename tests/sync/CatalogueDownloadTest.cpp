/*
 * Drives catalogue downloads end to end against a service process or an in-process HTTP server,
 * and checks what is installed, logged and left on disk. Most tests install a catalogue dated
 * 1000, offer another one, run the download with the home screen's completion and then compare the
 * installed name and the replacement count. The failure cases cover a refused connection, wrong
 * content, blocked or failing writes, size bounds and redirects; each must leave the installed
 * catalogue in place. Settings are read through Configuration::load(), so the configuration and
 * token must be written before a download starts.
 */
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/NetworkActivity.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"
#include "sync/CatalogueUpdate.h"
#include "sync/DownloadAgent.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace kivo::test {
namespace {

// The token the kiosk sends. The services started here accept it too, except in the case that
// provokes a 401.
const QString kToken = QStringLiteral("kiosk-7f3a");

class CatalogueDownloadTest : public SyncEnvironment {
protected:
    // Downloads from the configured service with the home screen's completion
    // and waits (bounded) until it has run.
    void downloadWithHomeCompletion()
    {
        // Shared with the completion, so that a completion running after the wait has timed out
        // still writes to a living flag.
        auto done = std::make_shared<std::atomic<bool>>(false);
        DownloadAgent(Configuration::load()).download(CatalogueService(Configuration::load()).urlForPath(CatalogueService::kDownloadSqlitePath),
                                 CatalogueUpdate::kDownloadFileName, [done](const std::optional<HttpError>& error) {
                                     // Runs before the flag is set, so when the wait ends any
                                     // installation by the completion is over as well.
                                     CatalogueUpdate::downloadCompleted(error);
                                     *done = true;
                                 });
        // A timeout here returns from this helper only; the calling test goes on to its own checks
        // and to whatever it has to restore.
        ASSERT_TRUE(waitFor([&] { return done->load(); }));
    }

    QByteArray downloadedFile() const
    {
        QFile file(documentsFile(QStringLiteral("newDatabase.sqlite")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CatalogueDownloadTest, WithoutNetworkOnlyTheFailureIsLogged)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    // Nothing answers on this port, so the request ends in a transport error instead of an HTTP
    // status.
    configure(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    storeToken(kToken);
    LogCapture log;

    downloadWithHomeCompletion();

    EXPECT_TRUE(log.contains(QStringLiteral("Database download failed: ")));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("newDatabase.sqlite"))));
    EXPECT_EQ(installedCatalogueName(), QStringLiteral("installed"));
    EXPECT_EQ(replacedCount(), 0);
    // This message would show that the completion tried to install a file although the download
    // had failed.
    EXPECT_FALSE(log.contains(QStringLiteral("no new database")));
}

TEST_F(CatalogueDownloadTest, AnswersThatAreNoCatalogueAreRefusedAndRemoved)
{
    struct Case {
        const char* name;
        QStringList serviceArguments;
    };
    const Case cases[] = {
        {"a 500 with an error page", {"--fault", "status500"}},
        {"an HTML page with status 200", {"--fault", "html-catalogue"}},
        {"a 401 for a token the service does not accept", {}},
    };
    installCatalogue(QStringLiteral("installed"), 1000);
    const QString served = writeServedCatalogue(QStringLiteral("served"), 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case without service arguments is the one for the 401: its service is started with
        // another token than the kiosk's.
        const bool wrongToken = c.serviceArguments.isEmpty();
        ServiceProcess service(QStringList{"--catalogue", served, "--token", wrongToken ? "other" : kToken,
                                           "--store", scratch_.filePath("store.sqlite")} +
                               c.serviceArguments);
        ASSERT_TRUE(service.isListening()) << service.errorOutput().toStdString();
        configure(service.url());
        storeToken(kToken);
        LogCapture log;

        downloadWithHomeCompletion();

        // The body is judged as a database whatever the status was: error page, HTML page and 401
        // answer all end with the same SQLite message.
        EXPECT_TRUE(log.contains(QStringLiteral("can't open database: file is not a database")));
        // The refused file is gone, so the completion attempts no second installation.
        EXPECT_FALSE(log.contains(QStringLiteral("no new database")));
        EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("newDatabase.sqlite"))));
        // An answer did arrive, so these cases must not be reported as transfer failures; that
        // message belongs to errors such as a refused connection.
        EXPECT_FALSE(log.contains(QStringLiteral("Database download failed")));
        EXPECT_EQ(installedCatalogueName(), QStringLiteral("installed"));
        EXPECT_EQ(replacedCount(), 0);
    }
}

TEST_F(CatalogueDownloadTest, AValidCatalogueIsInstalledOnceLoggedAndLeavesNothingBehind)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    const QString served = writeServedCatalogue(QStringLiteral("served"), 2000);
    ServiceProcess service({"--catalogue", served, "--token", kToken, "--store", scratch_.filePath("store.sqlite")});
    ASSERT_TRUE(service.isListening());
    // The trailing slash checks that joining the base address and the download path still gives a
    // URL the service answers.
    configure(service.url() + QStringLiteral("/"));
    storeToken(kToken);

    QList<bool> indicator;
    // Records each change of the activity indicator in order, so that a flicker or a change left
    // out shows up in the comparison below.
    const QMetaObject::Connection watching = QObject::connect(
        &NetworkActivity::indicator(), &NetworkActivity::visibilityChanged, [&](bool visible) { indicator.append(visible); });
    LogCapture log;
    downloadWithHomeCompletion();
    // The indicator may go off after the completion has run, so the test gives it time. The result
    // is not checked here, because the comparison of the list fails anyway if the second change
    // never came.
    waitFor([&] { return indicator.size() >= 2; }, 2000);
    // The slot writes to a local list, so it is disconnected before that list goes out of scope.
    QObject::disconnect(watching);

    EXPECT_EQ(installedCatalogueName(), QStringLiteral("served"));
    // The download installs it; the completion finds nothing more to install.
    EXPECT_EQ(replacedCount(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("no new database")));
    // The served date of 2000 is in seconds since 1970: 33 minutes make 1980 seconds and 20 more
    // reach 2000, hence 00:33:20.
    EXPECT_TRUE(log.contains(QStringLiteral("catalogue downloaded and installed: %1 bytes, last update 1970-01-01T00:33:20Z")
                                 .arg(QFileInfo(served).size())))
        << log.messages().join(QLatin1Char('\n')).toStdString();
    // The first pattern also catches companions of the download that SQLite may create, such as a
    // journal; the second catches partly written temporary files. Hidden files are listed as well.
    EXPECT_EQ(QDir(documentsPath()).entryList({QStringLiteral("newDatabase.sqlite*"), QStringLiteral("*.tmp-*")},
                                              QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_EQ(indicator, (QList<bool>{true, false}));
    EXPECT_EQ(NetworkActivity::runningTransfers(), 0);
}

TEST_F(CatalogueDownloadTest, AFileThatCannotBeWrittenIsReportedAndNothingIsInstalled)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    const QString served = writeServedCatalogue(QStringLiteral("served"), 2000);
    ServiceProcess service({"--catalogue", served, "--token", kToken, "--store", scratch_.filePath("store.sqlite")});
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    storeToken(kToken);
    // A folder in the way of the file makes the write fail.
    ASSERT_TRUE(QDir(documentsPath()).mkpath(QStringLiteral("newDatabase.sqlite/blocked")));
    LogCapture log;

    downloadWithHomeCompletion();

    // The word in brackets names the step that failed. The body was written in full under a
    // temporary name, and only the move to the final name met the folder.
    EXPECT_TRUE(log.contains(QStringLiteral("Database download failed: could not write newDatabase.sqlite (rename)")));
    EXPECT_FALSE(log.contains(QStringLiteral("no new database")));
    EXPECT_EQ(installedCatalogueName(), QStringLiteral("installed"));
    EXPECT_EQ(replacedCount(), 0);
}

TEST_F(CatalogueDownloadTest, AnAnswerBeyondTheSizeBoundIsNeitherKeptNorInstalled)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    const QString served = scratch_.filePath(QStringLiteral("big.sqlite"));
    // The 600 fragrances make the file large enough to cross the bound well before its end; the
    // size check below confirms more than 128 KiB against a limit of 64 KiB.
    writeAcceptableCatalogue(served, QStringLiteral("big"), 2000, 600);
    QFile file(served);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray body = file.readAll();
    ASSERT_GT(body.size(), 128 * 1024);
    constexpr qint64 kLimit = 64 * 1024;

    // Once with the length announced, once sent in chunks without one.
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with a length");
        RecordingServer server([&body, chunked](const httplib::Request&, httplib::Response& res) {
            if (!chunked) {
                res.set_content(body.constData(), static_cast<size_t>(body.size()), "application/octet-stream");
                return;
            }
            // Without a length the client cannot refuse the answer up front and has to count what
            // arrives. Pieces are at most 16 KiB, so four reach the limit of 64 KiB exactly and
            // the fifth goes past it.
            res.set_chunked_content_provider("application/octet-stream", [&body](size_t offset, httplib::DataSink& sink) {
                const size_t left = static_cast<size_t>(body.size()) - offset;
                // Once the offset reaches the end of the body, done() closes the chunked answer;
                // returning true reports success, not more data.
                if (left == 0) {
                    sink.done();
                    return true;
                }
                return sink.write(body.constData() + offset, std::min<size_t>(left, 16 * 1024));
            });
        });
        // Written directly because the limit has to stand in the same configuration as the service
        // address.
        writeConfiguration(bundlePath(), {{QStringLiteral("service_url"), server.url()},
                                          {Configuration::kCatalogueDownloadLimit, kLimit}});
        ASSERT_EQ(DownloadAgent(Configuration::load()).maxCatalogueBytes(), kLimit);
        // What an earlier download left stays as it was.
        writeAcceptableCatalogue(documentsFile(QStringLiteral("newDatabase.sqlite")), QStringLiteral("earlier"), 1500);
        LogCapture log;

        downloadWithHomeCompletion();

        EXPECT_TRUE(log.contains(QStringLiteral("Database download failed: the answer is larger than the limit of 65536 bytes")))
            << log.messages().join(QLatin1Char('\n')).toStdString();
        // The earlier file is an acceptable catalogue dated 1500, newer than the installed one.
        // That it is neither overwritten nor installed shows that the completion installs nothing
        // after an error.
        EXPECT_EQ(queryValue(documentsFile(QStringLiteral("newDatabase.sqlite")), QStringLiteral("select name from client_profile")),
                  QStringLiteral("earlier"));
        EXPECT_EQ(QDir(documentsPath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files), QStringList());
        EXPECT_EQ(installedCatalogueName(), QStringLiteral("installed"));
        EXPECT_EQ(replacedCount(), 0);
    }
}

TEST_F(CatalogueDownloadTest, TheBodyStreamsToTheFileAndTheBoundFollowsTheFreeSpace)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    // Without a setting the hard bound is far above any catalogue, whatever
    // the bundled copy's size; the free space bounds a download.
    const qint64 hard = qint64(8) << 30;
    EXPECT_EQ(DownloadAgent(Configuration::load()).maxCatalogueBytes(), hard);
    // The expected bounds follow one rule: take the free space beyond the spare room, halve it
    // because the download and its install copy both need a place, and keep the result between
    // zero and the hard bound. With 600 MiB beyond the spare room that gives 300 MiB; with 1 TiB
    // free, half is far above 8 GiB, so the hard bound applies.
    const struct {
        const char* name;
        qint64 freeBytes;
        qint64 bound;
    } cases[] = {
        {"a full disk takes nothing", 0, 0},
        {"only the spare room is free", DownloadAgent::kSpareBytes, 0},
        {"the file and its install copy share what is beyond the spare room",
         DownloadAgent::kSpareBytes + (qint64(600) << 20), qint64(300) << 20},
        {"a large disk stops at the hard bound", qint64(1) << 40, hard},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadAgent(Configuration::load()).downloadBound(c.freeBytes), c.bound) << c.name;
    }
    // While the body arrives, what it wrote counts as free: a download stays
    // within the bound it started with unless something else fills the disk.
    const qint64 mib = qint64(1) << 20;
    // A download fits while the free space beyond the spare room is at least what has been
    // written, since the install copy needs that much again. With 300 MiB written and 300 MiB left
    // it just fits; with 150 MiB written and 100 MiB left it does not.
    const struct {
        const char* name;
        qint64 written;
        qint64 freeBytes;
        bool fits;
    } during[] = {
        {"half written, the disk shrank by as much", 150 * mib, DownloadAgent::kSpareBytes + 450 * mib, true},
        {"at the bound exactly", 300 * mib, DownloadAgent::kSpareBytes + 300 * mib, true},
        {"something else took the install copy's room", 150 * mib, DownloadAgent::kSpareBytes + 100 * mib, false},
        {"only the spare room is left", 10 * mib, DownloadAgent::kSpareBytes, false},
    };
    for (const auto& c : during) {
        EXPECT_EQ(DownloadAgent(Configuration::load()).stillFits(c.written, c.freeBytes), c.fits) << c.name;
    }

    const QByteArray body(3 << 20, 'k');
    RecordingServer server([&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body.constData(), static_cast<size_t>(body.size()), "application/octet-stream");
    });
    HttpRequest request;
    request.url = server.url() + QStringLiteral("/file");
    request.bodyFile = documentsFile(QStringLiteral("streamed.bin"));
    // Set to exactly the body's size, which must still be accepted: the bound is inclusive.
    request.maxBodyBytes = body.size();
    auto seen = std::make_shared<std::optional<HttpResponse>>();
    HttpClient::shared().send(request, [seen](const HttpResponse& response) { *seen = response; });
    ASSERT_TRUE(waitFor([&] { return HttpClient::shared().pendingTransfers() == 0; }));
    ASSERT_TRUE(seen->has_value());
    EXPECT_FALSE((*seen)->error.has_value());
    EXPECT_EQ((*seen)->status, 200);
    // With a body file set, the content goes to disk and the response's own body stays empty.
    EXPECT_TRUE((*seen)->body.isEmpty());
    QFile streamed(request.bodyFile);
    ASSERT_TRUE(streamed.open(QIODevice::ReadOnly));
    EXPECT_EQ(streamed.readAll(), body);

    // A guard that finds no room part way ends the transfer, and nothing of
    // the body is kept; it is asked each time another step has arrived.
    auto asked = std::make_shared<QList<qint64>>();
    request.bodyFile = documentsFile(QStringLiteral("refused.bin"));
    // An empty string lets the transfer go on; any text stops it and becomes part of the error's
    // description. The request is otherwise the one used above, with the same URL and size bound.
    request.bodyGuard = [asked](qint64 bytes) {
        asked->append(bytes);
        return bytes >= 2 * HttpRequest::kBodyGuardStep ? QStringLiteral("no room") : QString();
    };
    // The holder still has the first answer, which would otherwise pass for the second one.
    seen->reset();
    HttpClient::shared().send(request, [seen](const HttpResponse& response) { *seen = response; });
    ASSERT_TRUE(waitFor([&] { return HttpClient::shared().pendingTransfers() == 0; }));
    ASSERT_TRUE(seen->has_value());
    ASSERT_TRUE((*seen)->error.has_value());
    EXPECT_TRUE((*seen)->error->description.contains(QStringLiteral("no room")))
        << (*seen)->error->description.toStdString();
    EXPECT_FALSE(QFile::exists(request.bodyFile));
    // The first question comes after at least one step and is answered with room. The second comes
    // at least one step later, so at two steps or more, and is refused; no third may follow.
    ASSERT_EQ(asked->size(), 2);
    EXPECT_GE(asked->at(0), HttpRequest::kBodyGuardStep);
    EXPECT_GE(asked->at(1), asked->at(0) + HttpRequest::kBodyGuardStep);
}

TEST_F(CatalogueDownloadTest, AWriteThatFailsPartWayPublishesNothing)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    const QString served = scratch_.filePath(QStringLiteral("big.sqlite"));
    writeAcceptableCatalogue(served, QStringLiteral("served"), 2000, 600);
    ServiceProcess service({"--catalogue", served, "--token", kToken, "--store", scratch_.filePath("store.sqlite")});
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    storeToken(kToken);
    LogCapture log;
    {
        // The limit covers every file this process writes, so the catalogues, the service and the
        // settings are prepared before it, and it is lifted before the checks. At 64 KiB the write
        // breaks off part way through the body.
        FileSizeLimit limit(64 * 1024);
        downloadWithHomeCompletion();
    }
    // Here the step in brackets is the write itself, unlike the blocked rename above, so the
    // temporary file must be gone as well.
    EXPECT_TRUE(log.contains(QStringLiteral("Database download failed: could not write newDatabase.sqlite (write)")))
        << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("newDatabase.sqlite"))));
    EXPECT_EQ(QDir(documentsPath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files), QStringList());
    EXPECT_EQ(installedCatalogueName(), QStringLiteral("installed"));
    EXPECT_EQ(replacedCount(), 0);
}

TEST_F(CatalogueDownloadTest, TheHomeScreenUpdateDownloadsOnlyANewerCatalogue)
{
    struct Case {
        const char* name;
        double served;
        bool installs;
    };
    // Only a strictly later date counts as newer. The installed date is 1000.25, so the same value
    // must not lead to a download.
    const Case cases[] = {
        {"newer", 2000.5, true},
        {"the same", 1000.25, false},
        {"older", 999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installCatalogue(QStringLiteral("installed"), 1000.25);
        const QString served = writeServedCatalogue(QStringLiteral("served"), c.served);
        ServiceProcess service({"--catalogue", served, "--token", kToken, "--store", scratch_.filePath("store.sqlite")});
        ASSERT_TRUE(service.isListening());
        configure(service.url());
        storeToken(kToken);
        const int before = replacedCount();

        CatalogueUpdate::start(Configuration::load());
        if (c.installs) {
            ASSERT_TRUE(waitFor([&] { return replacedCount() == before + 1; }));
            EXPECT_EQ(installedCatalogueName(), QStringLiteral("served"));
        } else {
            // Nothing signals that an update was not needed, so the test waits until no transfer
            // is pending and then checks that nothing changed.
            ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
            EXPECT_EQ(replacedCount(), before);
            EXPECT_EQ(installedCatalogueName(), QStringLiteral("installed"));
            EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("newDatabase.sqlite"))));
        }
        QFile::remove(documentsFile(QStringLiteral("newDatabase.sqlite")));
        // The next case installs its own catalogue, so the connection is closed before the file
        // beneath it is removed.
        DatabaseHelper::sharedInstance().closeDatabase();
        QFile::remove(DatabaseHelper::databasePath());
    }
}

// Gives an empty array when the file cannot be opened, so a failure shows up in the caller's
// comparison of size or content.
QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(CatalogueDownloadTest, RedirectsStayOnTheServicesOriginAndTheTokenNeverLeavesIt)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    const QByteArray catalogue = readWhole(writeServedCatalogue(QStringLiteral("served"), 2000));
    RecordingServer elsewhere([&](const httplib::Request&, httplib::Response& res) {
        res.set_content(catalogue.toStdString(), "application/octet-stream");
    });
    RecordingServer service([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/api/DeviceServices/DownloadSqlite") {
            // With the "away" parameter the answer points to the second server, whose address
            // makes it another origin. Without it the target is a bare path, which stays on this
            // server.
            res.set_redirect(req.has_param("away") ? elsewhere.url().toStdString() + "/catalogue.sqlite"
                                                   : std::string("/files/catalogue.sqlite"));
        } else {
            res.set_content(catalogue.toStdString(), "application/octet-stream");
        }
    });
    storeToken(kToken);

    // To another origin: refused, nothing written, the token never sent.
    configure(service.url());
    LogCapture log;
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Calls the agent directly, because the helper always asks for the plain download path and
    // could not add the parameter.
    DownloadAgent(Configuration::load()).download(service.url() + QStringLiteral("/api/DeviceServices/DownloadSqlite?away=1"),
                             CatalogueUpdate::kDownloadFileName, [done](const std::optional<HttpError>& error) {
                                 CatalogueUpdate::downloadCompleted(error);
                                 *done = true;
                             });
    ASSERT_TRUE(waitFor([&] { return done->load(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("Database download failed: redirected to another origin")))
        << log.messages().join('\n').toStdString();
    // The redirect is refused before any connection is made, so the other server sees no request
    // at all and the token cannot reach it.
    EXPECT_EQ(elsewhere.requestCount(), 0);
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("newDatabase.sqlite"))));
    EXPECT_EQ(installedCatalogueName(), QStringLiteral("installed"));
    EXPECT_EQ(replacedCount(), 0);

    // Within the origin: followed with the token, and installed.
    downloadWithHomeCompletion();
    EXPECT_EQ(installedCatalogueName(), QStringLiteral("served"));
    const QList<RecordingServer::Seen> seen = service.requests();
    // One request comes from the refused download; the second download makes two, the original
    // path and the redirect's target.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.last().path, "/files/catalogue.sqlite");
    // The target of the redirect within the origin has to receive the token too, not just the
    // first request.
    for (const auto& request : seen) {
        ASSERT_EQ(request.headers.count("Token"), 1u);
        EXPECT_EQ(request.headers.at("Token"), kToken.toStdString());
    }
}

TEST_F(CatalogueDownloadTest, ASlowButProgressingFiveMegabyteCatalogueInstalls)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    const QString servedPath = writeServedCatalogue(QStringLiteral("served"), 2000);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(servedPath).constData(), &db), SQLITE_OK);
        // A blob of zeros in a table of its own brings the file above five million bytes and
        // leaves the catalogue's own rows as they were.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE padding (b); INSERT INTO padding VALUES (zeroblob(5000000));",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string catalogue = readWhole(servedPath).toStdString();
    ASSERT_GT(catalogue.size(), 5000000u);
    // About 2.5 seconds for the whole file, never more than a tenth of a
    // second without data; the stall time is one second.
    RecordingServer service([&](const httplib::Request&, httplib::Response& res) {
        // Adding one rounds up, so that 25 pieces cover the file. For 5,000,000 bytes a piece is
        // 200,001 bytes: 24 of them make 4,800,024 and the last carries the other 199,976. At 100
        // milliseconds each that is about 2.5 seconds.
        const size_t piece = catalogue.size() / 25 + 1;
        res.set_content_provider(catalogue.size(), "application/octet-stream",
                                 [&, piece](size_t offset, size_t, httplib::DataSink& sink) {
                                     const size_t length = std::min(piece, catalogue.size() - offset);
                                     sink.write(catalogue.data() + offset, length);
                                     std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                     return true;
                                 });
    });
    configure(service.url());
    storeToken(kToken);
    const HttpClient::Settings before = HttpClient::shared().settings();
    HttpClient::Settings quick = before;
    // The transfer lasts longer than this on purpose: it passes only if the time is counted from
    // the last data received and not from the start.
    quick.stallTimeout = std::chrono::milliseconds(1000);
    HttpClient::shared().setSettings(quick);

    downloadWithHomeCompletion();
    // The client is shared by the whole process, so the short stall time must not reach other
    // tests. This line runs even when the download has timed out.
    HttpClient::shared().setSettings(before);

    EXPECT_EQ(installedCatalogueName(), QStringLiteral("served"));
    // The installed file has the full served length, so the padding arrived too and not only the
    // pages that hold the name.
    EXPECT_EQ(readWhole(documentsFile(QStringLiteral("perfume_database.sqlite"))).size(),
              static_cast<qsizetype>(catalogue.size()));
}

}  // namespace
}  // namespace kivo::test
