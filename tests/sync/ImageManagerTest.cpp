/*
 * Runs ImageManager against real HTTP servers and real folders, then judges it by the requests the
 * server recorded, the files left in the documents folder, and the log. Most tests follow one
 * path: write a configuration naming the image server, create a manager, ask for pictures, wait
 * for the download chain to end, and compare. PictureServer can hold back one named picture, which
 * keeps a chain busy while a test queues more requests behind it. HttpClient and
 * NotificationCenter are shared across the process, so tests wait for transfers to finish before
 * they end or inspect results. The configuration has to be written before Configuration::load() is
 * called, since the manager is built from what that returns.
 */
#include "platform/core/HttpClient.h"
#include "platform/core/Configuration.h"
#include "platform/core/NotificationCenter.h"
#include "store/DatabaseHelper.h"
#include "sync/ImageManager.h"
#include "sync/KioskFiles.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QRegularExpression>

#include <atomic>
#include <thread>

namespace kivo::test {
namespace {

// Medium comes first and large second. Both are strings, so swapped arguments would still compile
// and quietly test the other size. Tests pass {} for the size they do not care about.
Fragrance fragranceWith(const QString& medium, const QString& large)
{
    Fragrance fragrance;
    fragrance.mediumImage = medium;
    fragrance.largeImage = large;
    return fragrance;
}

// Creates the parent folders first, so callers can name paths in folders that do not exist yet.
// The function has to return void because ASSERT_TRUE returns from it on failure; that ends this
// helper but not the calling test. The file is closed when it goes out of scope, so the bytes are
// readable once the call returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty file both give an empty array. Comparing the result with non-empty
// bytes therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An image server inside the test: pictures by the name they were asked for,
// an HTML page for anything else; a request for `holdName` waits until
// release() is called.
class PictureServer {
public:
    // The handler captures this, so the object must stay where it was built, and everything
    // answer() reads must be set up before the server starts taking requests.
    explicit PictureServer(QMap<std::string, QByteArray> pictures, std::string holdName = {})
        : pictures_(std::move(pictures)), holdName_(std::move(holdName)),
          server_([this](const httplib::Request& req, httplib::Response& res) { answer(req, res); })
    {
    }
    // Opens the gate before the members are destroyed. A handler still waiting in answer() when a
    // test ends early, for instance after a failed assertion, would otherwise have nobody to wake
    // it.
    ~PictureServer() { release(); }

    void release() { gate_.open(); }
    QString imageLocation() const { return server_.url() + QStringLiteral("/pictures/"); }
    // Lists the request paths in the order they were recorded, still percent-encoded, so tests can
    // check the exact spelling sent: "/pictures/lg/Rose%20Noir%20lg.jpg". This includes a request
    // that is still being held.
    QStringList paths() const
    {
        QStringList result;
        for (const auto& seen : server_.requests()) {
            result.append(QString::fromStdString(seen.path));
        }
        return result;
    }
    const RecordingServer& recorder() const { return server_; }

private:
    void answer(const httplib::Request& req, httplib::Response& res)
    {
        // httplib has already decoded req.path, so "/pictures/lg/Rose%20Noir%20lg.jpg" gives the
        // plain key "Rose Noir lg.jpg". The folder is dropped, so md and lg requests for one name
        // get the same picture, and only paths() tells them apart.
        const std::string name = req.path.substr(req.path.rfind('/') + 1);
        if (!holdName_.empty() && name == holdName_) {
            // The wait comes before any answer is written, so the client sees the transfer as
            // still running until release().
            gate_.wait();
        }
        if (pictures_.contains(name)) {
            const QByteArray bytes = pictures_.value(name);
            res.set_content(bytes.toStdString(), "image/png");
        } else {
            res.status = 404;
            res.set_content("<html><body><h1>Not Found</h1></body></html>", "text/html");
        }
    }

    QMap<std::string, QByteArray> pictures_;
    std::string holdName_;
    Gate gate_;
    // Declared last so that it is built after, and destroyed before, the pictures, the hold name
    // and the gate that its handler uses.
    RecordingServer server_;
};

class ImageManagerTest : public SyncEnvironment {
protected:
    // Waits for two separate things: the manager's chain to end, and the process-wide HTTP client
    // to have nothing pending. Without the second wait a late transfer could reach into the next
    // test. A timeout is reported as a failure but returns only from this helper, so the checks
    // after the call still run.
    void waitForChain(const std::shared_ptr<ImageManager>& images)
    {
        ASSERT_TRUE(waitFor([&] { return !images->isDownloading(); }));
        ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
    }
};

TEST_F(ImageManagerTest, FileNamesArePercentEncodedByTheQueryRule)
{
    struct Case {
        const char* name;
        QString fileName;
        QString encoded;
    };
    // In the third case '%' becomes %25, '#' %23, the quote %22 and the brackets %5B and %5D,
    // while '?' in the second case stays as it is. Letters outside ASCII are encoded per UTF-8
    // byte, so the single letter É turns into the two groups %C3%89.
    const Case cases[] = {
        {"a space", QStringLiteral("Rose Noir.jpg"), QStringLiteral("Rose%20Noir.jpg")},
        {"kept marks", QStringLiteral("a@b-c._~!$&'()*+,;=:?.jpg"), QStringLiteral("a@b-c._~!$&'()*+,;=:?.jpg")},
        {"hash, percent, quote and brackets", QStringLiteral("50%#1\"[x].jpg"), QStringLiteral("50%25%231%22%5Bx%5D.jpg")},
        {"letters outside ASCII", QStringLiteral("Éclat d'été.jpg"), QStringLiteral("%C3%89clat%20d'%C3%A9t%C3%A9.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageManager::percentEncoded(c.fileName), c.encoded);
    }
}

TEST_F(ImageManagerTest, ANameWithASpaceIsFetchedEncodedAndStoredUnderItsExactName)
{
    const QByteArray picture = pictureBytes();
    PictureServer server({{"Rose Noir lg.jpg", picture}, {"Rose Noir md.jpg", picture}});
    configure(QString(), server.imageLocation());
    LogCapture log;
    auto images = ImageManager::create(Configuration::load());

    // Both calls get the same names; the method called decides which name is used and whether the
    // request goes to lg/ or md/.
    images->downloadLargeImageForFragrance(fragranceWith(QStringLiteral("Rose Noir md.jpg"), QStringLiteral("Rose Noir lg.jpg")));
    images->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("Rose Noir md.jpg"), QStringLiteral("Rose Noir lg.jpg")));
    waitForChain(images);

    EXPECT_TRUE(server.paths().contains(QStringLiteral("/pictures/lg/Rose%20Noir%20lg.jpg"))) << server.paths().join(' ').toStdString();
    EXPECT_TRUE(server.paths().contains(QStringLiteral("/pictures/md/Rose%20Noir%20md.jpg")));
    // Encoding is for the request only. The file on disk keeps its spaces, because later lookups
    // use the name exactly as the catalogue spells it.
    EXPECT_EQ(readFile(documentsFile(QStringLiteral("Rose Noir lg.jpg"))), picture);
    EXPECT_EQ(readFile(documentsFile(QStringLiteral("Rose Noir md.jpg"))), picture);
    EXPECT_TRUE(log.contains(QStringLiteral("Rose Noir lg.jpg downloaded")));
    EXPECT_FALSE(images->largeImageforFragrance(fragranceWith({}, QStringLiteral("Rose Noir lg.jpg"))).isNull());
    // Picture requests must not carry the Token header, whatever else the client sends.
    for (const auto& seen : server.recorder().requests()) {
        EXPECT_EQ(seen.headers.count("Token"), 0u);
    }
}

TEST_F(ImageManagerTest, OnlyASuccessThatDecodesIsStoredAndAnErrorAnswerIsNeverDecoded)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        const char* logged;
    };
    // A 500 whose body happens to be a picture shows that an error answer is
    // never decoded or stored.
    const Case cases[] = {
        {"a 404 error page", 404, "<html><body><h1>Not Found</h1></body></html>", "the image server answered 404"},
        {"a 500 that carries a picture", 500, pictureBytes(), "the image server answered 500"},
        {"a 200 error page", 200, "<html><body>Sorry</body></html>", "what we downloaded wasn't an image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers every path alike and labels even the real picture as text/html, so the outcome
        // depends on the status and the body. The lambda refers to c, which outlives the server
        // because both last for one round of the loop.
        RecordingServer server([&](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body.toStdString(), "text/html");
        });
        configure(QString(), server.url() + QStringLiteral("/pictures/"));
        LogCapture log;
        auto images = ImageManager::create(Configuration::load());
        // The status makes the name different in each round, such as answer-404.jpg, so no round
        // meets a file or a remembered failure from the round before.
        const QString name = QStringLiteral("answer-%1.jpg").arg(c.status);
        images->downloadLargeImageForFragrance(fragranceWith({}, name));
        waitForChain(images);
        EXPECT_EQ(server.requestCount(), 1);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.messages().join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(documentsFile(name)));
        // The summary names the failure; a failed picture is not asked for
        // again in this run.
        EXPECT_TRUE(log.contains(QStringLiteral("pictures: 0 fetched, 1 failed")));
        images->downloadLargeImageForFragrance(fragranceWith({}, name));
        // Checked straight after the call, without waiting: the repeated request has to be turned
        // down at once rather than start a chain that fails again.
        EXPECT_FALSE(images->isDownloading());
        EXPECT_EQ(server.requestCount(), 1);
    }
}

TEST_F(ImageManagerTest, NamesOfTheKiosksOwnFilesAreNeverFetchedOrRead)
{
    PictureServer server({});
    // Written out directly because this test also needs a printer setting. Its value,
    // shop-prints.pdf, is among the names expected to be recognised below.
    writeConfiguration(bundlePath(), {{QStringLiteral("image_location"), server.imageLocation()},
                                      {QStringLiteral("printer"), QStringLiteral("shop-prints.pdf")}});
    const QByteArray settings = "<plist>the kiosk's settings</plist>";
    writeFile(documentsFile(QStringLiteral("preferences.plist")), settings);
    // This log file holds a real picture, so a null image for its name can only come from the name
    // being refused and not from a failed decode.
    writeFile(documentsFile(QStringLiteral("2017_3_9.log")), pictureBytes());
    auto images = ImageManager::create(Configuration::load());
    LogCapture log;
    // Every file on the kiosk's list, and the names of its companions.
    QStringList names;
    for (const KioskFiles::Entry& entry : KioskFiles::all()) {
        // Entries without an example offer no concrete name to try. Each of the others yields
        // three: an example x gives x, x.sent and x-journal.
        if (!entry.example.isEmpty()) {
            names << entry.example << entry.example + QStringLiteral(".sent") << entry.example + QStringLiteral("-journal");
        }
    }
    for (const char* name : {"shop-prints.pdf", "smtp-password", "preferences.plist", "perfume_database.sqlite-wal", "analytics-queue.held",
                             "perfume_database.sqlite.installing", "2017_3_9.log.unreadable"}) {
        names << QString::fromLatin1(name);
    }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(images->isKioskFileName(name));
        const Fragrance fragrance = fragranceWith(name, name);
        EXPECT_FALSE(images->fragranceLargeImageAvailable(fragrance));
        EXPECT_TRUE(images->largeImageforFragrance(fragrance).isNull());
        // Nothing is checked here on purpose. One look at the chain and the request count after
        // the loop covers every name, since a single accepted name would show up there.
        images->downloadMediumImageForFragrance(fragrance);
        images->downloadLargeImageForFragrance(fragrance);
    }
    EXPECT_FALSE(images->isKioskFileName(QStringLiteral("perfume.jpg")));
    // Near misses that must stay ordinary pictures. The second contains a whole log file name in
    // the middle, so searching for a kiosk name anywhere in the text would wrongly refuse it.
    EXPECT_FALSE(images->isKioskFileName(QStringLiteral("catalogue 2017_3_9.log.jpg")));
    EXPECT_FALSE(images->isDownloading());
    EXPECT_EQ(server.recorder().requestCount(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("picture name preferences.plist is one of the kiosk's own files")));
    EXPECT_EQ(readFile(documentsFile(QStringLiteral("preferences.plist"))), settings);
    EXPECT_FALSE(QFileInfo::exists(documentsFile(QStringLiteral("smtp-password"))));
}

TEST_F(ImageManagerTest, APictureQueuedOrBeingFetchedByAnyStoreIsNotAskedForAgain)
{
    const QByteArray picture = pictureBytes();
    PictureServer server({{"held.jpg", picture}, {"next.jpg", picture}}, "held.jpg");
    configure(QString(), server.imageLocation());
    auto first = ImageManager::create(Configuration::load());
    auto second = ImageManager::create(Configuration::load());
    first->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("held.jpg"), {}));
    // Once the request has reached the server, held.jpg is certainly being fetched and not merely
    // queued. The steps below depend on that difference.
    ASSERT_TRUE(waitFor([&] { return server.recorder().requestCount() == 1; }));
    first->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("next.jpg"), {}));
    // Being fetched by the first store, queued by the first store, and
    // being fetched again by the first store itself.
    second->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("held.jpg"), {}));
    // Asks for the large size of a name queued as medium by the other store. The name alone marks
    // it as a duplicate, and the request stays with the first store as medium, as the paths below
    // show.
    second->downloadLargeImageForFragrance(fragranceWith({}, QStringLiteral("next.jpg")));
    first->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("held.jpg"), {}));
    EXPECT_FALSE(second->isDownloading());
    // Counts waiting pictures only: next.jpg is queued, while held.jpg has already left the queue
    // and is being fetched.
    EXPECT_EQ(first->queuedCount(), 1);
    LogCapture log;
    server.release();
    waitForChain(first);
    // Compares the whole list, so an extra request, a different size or another order would each
    // fail.
    EXPECT_EQ(server.paths(), (QStringList{QStringLiteral("/pictures/md/held.jpg"), QStringLiteral("/pictures/md/next.jpg")}));
    EXPECT_TRUE(log.contains(QStringLiteral("pictures: 2 fetched, none failed")));
}

TEST_F(ImageManagerTest, EmptyOrUndecodablePicturesCountAsMissingAndAreFetchedAgain)
{
    const QByteArray picture = pictureBytes();
    // Differs from the bytes the server hands out. It is also a PNG under a .jpg name, so good.jpg
    // counts as usable by its content and not its ending.
    const QByteArray png = pictureBytes("PNG", 8);
    PictureServer server({{"empty.jpg", picture}, {"junk.jpg", picture}, {"good.jpg", picture}});
    configure(QString(), server.imageLocation());
    // What a full disk left before: a zero-byte file; and a file that is no picture.
    writeFile(documentsFile(QStringLiteral("empty.jpg")), QByteArray());
    writeFile(documentsFile(QStringLiteral("junk.jpg")), QByteArray("<html>not a picture</html>"));
    writeFile(documentsFile(QStringLiteral("good.jpg")), png);

    auto images = ImageManager::create(Configuration::load());
    for (const char* name : {"empty.jpg", "junk.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ImageManager::isUsablePicture(documentsFile(QString::fromLatin1(name))));
        EXPECT_FALSE(images->fragranceLargeImageAvailable(fragranceWith({}, QString::fromLatin1(name))));
        // The lookup has to agree with the availability check. If a broken file counted as
        // present, the picture would stay blank and never be fetched again.
        EXPECT_TRUE(images->largeImageforFragrance(fragranceWith({}, QString::fromLatin1(name))).isNull());
    }
    EXPECT_TRUE(images->fragranceLargeImageAvailable(fragranceWith({}, QStringLiteral("good.jpg"))));

    images->downloadLargeImageForFragrance(fragranceWith({}, QStringLiteral("empty.jpg")));
    images->downloadLargeImageForFragrance(fragranceWith({}, QStringLiteral("junk.jpg")));
    waitForChain(images);
    // The fetched bytes replace the broken file under the same name, so an existing file must not
    // block the write.
    EXPECT_EQ(readFile(documentsFile(QStringLiteral("empty.jpg"))), picture);
    EXPECT_EQ(readFile(documentsFile(QStringLiteral("junk.jpg"))), picture);
    EXPECT_TRUE(images->fragranceLargeImageAvailable(fragranceWith({}, QStringLiteral("empty.jpg"))));
}

TEST_F(ImageManagerTest, APictureThatCannotBeWrittenLeavesNoFileAndIsLogged)
{
    const QByteArray picture = pictureBytes("PNG", 400);
    // Guards the set-up: with a picture of 64 bytes or less the write would fit within the limit
    // and the test would prove nothing.
    ASSERT_GT(picture.size(), 64);
    PictureServer server({{"big.jpg", picture}});
    configure(QString(), server.imageLocation());
    LogCapture log;
    auto images = ImageManager::create(Configuration::load());
    {
        // The limit lasts until the closing brace, so the wait for the chain belongs inside it.
        // Otherwise the write could happen after the limit is lifted and succeed.
        FileSizeLimit limit(64);
        images->downloadLargeImageForFragrance(fragranceWith({}, QStringLiteral("big.jpg")));
        waitForChain(images);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("could not write big.jpg (write)")));
    EXPECT_FALSE(log.contains(QStringLiteral("big.jpg downloaded")));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("big.jpg"))));
    // The picture is absent under its final name, and no temporary file may stay behind either,
    // since leftovers would take up space on a disk that is already short of it.
    EXPECT_EQ(QDir(documentsPath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files), QStringList());
    EXPECT_FALSE(images->fragranceLargeImageAvailable(fragranceWith({}, QStringLiteral("big.jpg"))));
}

TEST_F(ImageManagerTest, APictureAskedForTwiceIsFetchedOnceAndTheLaterSizeWins)
{
    const QByteArray picture = pictureBytes();
    PictureServer server({{"first.jpg", picture}, {"twice.jpg", picture}, {"same.jpg", picture}}, "first.jpg");
    configure(QString(), server.imageLocation());
    auto images = ImageManager::create(Configuration::load());

    // The first picture starts the chain and is held by the server, so the
    // rest are queued before their downloads start.
    images->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("first.jpg"), {}));
    ASSERT_TRUE(waitFor([&] { return server.recorder().requestCount() == 1; }));
    EXPECT_EQ(images->currentItem(), QStringLiteral("first.jpg"));
    const Fragrance twice = fragranceWith(QStringLiteral("twice.jpg"), QStringLiteral("twice-lg.jpg"));
    images->downloadMediumImageForFragrance(twice);
    images->downloadMediumImageForFragrance(twice);
    const Fragrance same = fragranceWith(QStringLiteral("same.jpg"), QStringLiteral("same.jpg"));
    images->downloadMediumImageForFragrance(same);
    // The name is already queued as medium, so this call adds no entry but changes the size to
    // fetch. That is why lg/same.jpg is requested below and md/same.jpg is not.
    images->downloadLargeImageForFragrance(same);
    // Four calls leave two entries, twice.jpg and same.jpg. The picture being fetched, first.jpg,
    // is not counted.
    EXPECT_EQ(images->queuedCount(), 2);
    server.release();
    waitForChain(images);

    EXPECT_EQ(server.paths().count(QStringLiteral("/pictures/md/twice.jpg")), 1);
    EXPECT_EQ(server.paths().count(QStringLiteral("/pictures/lg/same.jpg")), 1);
    EXPECT_EQ(server.paths().count(QStringLiteral("/pictures/md/same.jpg")), 0);
    // One request each for first.jpg, twice.jpg and same.jpg. The total rules out requests that
    // the counts above do not look for.
    EXPECT_EQ(server.paths().size(), 3);
}

TEST_F(ImageManagerTest, AnEmptyQueueEndsTheChainAndALaterRequestStartsANewOne)
{
    const QByteArray picture = pictureBytes();
    PictureServer server({{"a.jpg", picture}, {"b.jpg", picture}});
    configure(QString(), server.imageLocation());
    // The callback holds its own share of the counter, so the counter stays valid for as long as
    // the callback exists. It is atomic so that it may be raised on a different thread from the
    // one reading it.
    auto completions = std::make_shared<std::atomic<int>>(0);
    ObserverToken observer(NotificationCenter::defaultCenter().addObserver(
        kImageManagerQueueComplete, [completions](const QVariant&) { ++*completions; }));
    auto images = ImageManager::create(Configuration::load());

    images->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("a.jpg"), {}));
    ASSERT_TRUE(waitFor([&] { return completions->load() == 1; }));
    // By the time the completion is seen, the manager must already count as idle. If it still
    // looked busy, the request for b.jpg might be queued behind a chain that has ended.
    EXPECT_FALSE(images->isDownloading());
    EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("a.jpg"))));

    images->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("b.jpg"), {}));
    ASSERT_TRUE(waitFor([&] { return completions->load() == 2; }));
    EXPECT_FALSE(images->isDownloading());
    EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("b.jpg"))));
}

TEST_F(ImageManagerTest, NamesThatLeaveThePictureFolderAreNeverRequestedWrittenOrRead)
{
    PictureServer server({{"evil.jpg", pictureBytes()}});
    configure(QString(), server.imageLocation());
    // A picture beside the documents folder that a traversing name would reach.
    writeFile(QDir(documentsPath()).filePath(QStringLiteral("../evil.jpg")), pictureBytes());
    // A second real picture, in the bundle's root. With real files at both targets, a null image
    // shows that the name was refused and not that nothing was there.
    writeFile(bundleFile(QStringLiteral("evil.jpg")), pictureBytes("JPG"));
    auto images = ImageManager::create(Configuration::load());
    LogCapture log;
    // Covers a parent folder, a subfolder, the bare parent, an absolute path and a backslash. The
    // last name ends in .png as a QString, but code that stops at the zero character would open
    // evil.jpg.
    const QString names[] = {QStringLiteral("../evil.jpg"), QStringLiteral("sub/evil.jpg"), QStringLiteral(".."),
                             QStringLiteral("/srv/evil.jpg"), QStringLiteral("..\\evil.jpg"),
                             QStringLiteral("evil.jpg") + QChar(u'\0') + QStringLiteral(".png")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const Fragrance fragrance = fragranceWith(name, name);
        EXPECT_FALSE(images->fragranceLargeImageAvailable(fragrance));
        EXPECT_TRUE(images->largeImageforFragrance(fragrance).isNull());
        images->downloadMediumImageForFragrance(fragrance);
        images->downloadLargeImageForFragrance(fragrance);
    }
    // "fragrance images/../evil" would reach the bundle's own root.
    EXPECT_TRUE(images->largeImageforFragrance(fragranceWith({}, QStringLiteral("../evil.jpg"))).isNull());
    EXPECT_FALSE(images->isDownloading());
    EXPECT_EQ(server.recorder().requestCount(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("would leave the picture folder")));
}

TEST_F(ImageManagerTest, BuiltInPicturesArePreferredAndNeverFetched)
{
    // The widths tell the copies apart: 8 pixels for the built-in picture, 2 for the downloaded
    // one.
    const QByteArray builtIn = pictureBytes("JPG", 8);
    writeFile(bundleFile(QStringLiteral("fragrance images/dune_lg.jpg")), builtIn);
    PictureServer server({{"dune_lg.jpg", pictureBytes("PNG", 2)}, {"dune_md.jpg", pictureBytes()}});
    configure(QString(), server.imageLocation());
    auto images = ImageManager::create(Configuration::load());
    const Fragrance dune = fragranceWith(QStringLiteral("dune_md.jpg"), QStringLiteral("dune_lg.jpg"));
    EXPECT_TRUE(images->fragranceLargeImageAvailable(dune));
    // The medium picture is on the server but in neither local folder. Being fetchable does not
    // count as available, and the large picture being present says nothing about the medium one.
    EXPECT_FALSE(images->fragranceMediumImageAvailable(dune));
    EXPECT_EQ(images->largeImageforFragrance(dune).width(), 8);

    // A downloaded copy of the same name does not replace the built-in one.
    writeFile(documentsFile(QStringLiteral("dune_lg.jpg")), pictureBytes("PNG", 2));
    EXPECT_EQ(images->largeImageforFragrance(dune).width(), 8);

    // A built-in file that does not decode gives way to the downloaded copy.
    writeFile(bundleFile(QStringLiteral("fragrance images/dune_lg.jpg")), "not a picture");
    EXPECT_EQ(images->largeImageforFragrance(dune).width(), 2);
    EXPECT_TRUE(images->largeImageforFragrance(fragranceWith({}, QStringLiteral("absent.jpg"))).isNull());
}

TEST_F(ImageManagerTest, WithoutAnImageServerNothingIsQueued)
{
    // The image location is left out here, so there is nowhere to fetch from.
    configure(QStringLiteral("http://127.0.0.1:1"));
    auto images = ImageManager::create(Configuration::load());
    images->downloadLargeImageForFragrance(fragranceWith({}, QStringLiteral("x.jpg")));
    // Empty names have to be ignored too, in the same way as a missing server.
    images->downloadMediumImageForFragrance(fragranceWith(QString(), QString()));
    EXPECT_FALSE(images->isDownloading());
    EXPECT_EQ(images->queuedCount(), 0);
    EXPECT_EQ(HttpClient::shared().pendingTransfers(), 0);
}

TEST_F(ImageManagerTest, AHeldPassWaitsUntilReleasedAndAStopEndsTheWait)
{
    // Nothing listens on this port, so a pass that is let through cannot fetch anything.
    configure(QString(), QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    auto images = ImageManager::create(Configuration::load());
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "released");
        // The hold has to be in place before the thread starts, or the pass could run through
        // before there is anything to wait for.
        ImageManager::holdMissingImagePasses();
        std::atomic<bool> done{false};
        std::thread pass([&] {
            images->downloadMissingImages();
            done = true;
        });
        // Gives a pass that ignores the hold time to finish and be noticed. The check can miss a
        // slow one, but it cannot fail a pass that really waits.
        QThread::msleep(200);
        EXPECT_FALSE(done.load());
        if (stop) {
            // The hold is still on in this round, so the stop alone has to end the wait. It
            // applies for as long as this object lives, here until the end of the branch.
            ImageManager::PassStop stopping;
            EXPECT_TRUE(waitFor([&] { return done.load(); }, 5000));
        } else {
            ImageManager::releaseMissingImagePasses();
            EXPECT_TRUE(waitFor([&] { return done.load(); }, 5000));
        }
        // The thread refers to done and images on this stack, so it must finish before they go
        // away. Destroying a std::thread that has not been joined would end the whole process.
        pass.join();
        // The stopped round leaves the hold on, and the hold belongs to the class and not to one
        // manager, so passes in later tests would wait as well.
        ImageManager::releaseMissingImagePasses();
    }
}

// The whole pass against kivo-service, started by the first installation of
// the catalogue as the application sets it up.
TEST_F(ImageManagerTest, TheFirstInstallationFetchesTheMissingPicturesFromTheService)
{
    const QString pictures = scratch_.filePath(QStringLiteral("pictures"));
    writeFile(pictures + QStringLiteral("/md/amber md.jpg"), pictureBytes());
    writeFile(pictures + QStringLiteral("/lg/amber lg.jpg"), pictureBytes());
    // Lies outside md/ and lg/, yet it is the medium picture of a stocked fragrance and is
    // expected to arrive.
    writeFile(pictures + QStringLiteral("/iris.jpg"), pictureBytes());
    // The service could deliver this one, so its absence at the end shows that the pass skips
    // fragrances that are not stocked.
    writeFile(pictures + QStringLiteral("/unstocked.jpg"), pictureBytes());
    writeFile(bundleFile(QStringLiteral("fragrance images/dune_lg.jpg")), pictureBytes("JPG"));
    ServiceProcess service({"--pictures", pictures, "--store", scratch_.filePath(QStringLiteral("store.sqlite"))});
    ASSERT_TRUE(service.isListening());
    configure(QString(), service.url() + QStringLiteral("/"));
    // Three pictures should arrive: both of Amber's and iris.jpg. The name dune_lg.jpg is built
    // in, the empty and NULL names are skipped, and '../escape.jpg' is refused before any request.
    // That leaves gone.jpg, which the service does not have, as the single failure.
    writeBundleCatalogue(QStringLiteral(
        "INSERT INTO data_update VALUES (1, 1000);"
        "INSERT INTO fragrance (id, name, large_image, medium_image, stocked) VALUES"
        " (1, 'Amber', 'amber lg.jpg', 'amber md.jpg', 1),"
        " (2, 'Dune', 'dune_lg.jpg', 'iris.jpg', 1),"
        " (3, 'Nameless', '', NULL, 1),"
        " (4, 'Away', 'unstocked.jpg', 'unstocked.jpg', 0),"
        " (5, 'Sneaky', '../escape.jpg', 'gone.jpg', 1);"));
    auto completions = std::make_shared<std::atomic<int>>(0);
    ObserverToken observer(NotificationCenter::defaultCenter().addObserver(
        kImageManagerQueueComplete, [completions](const QVariant&) { ++*completions; }));
    LogCapture log;

    // The pass has to be registered before the database() call below, because that call triggers
    // the installation that starts it.
    DatabaseHelper::sharedInstance().setInstallPass(ImageManager::backgroundMissingImagePass(Configuration::load()));
    ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
    // The pass runs on a thread of its own, so the installation does not wait
    // for it.
    ASSERT_TRUE(ImageManager::waitForMissingImagePasses(10000));
    ASSERT_TRUE(waitFor([&] { return completions->load() >= 1; }));
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));

    EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("amber md.jpg"))));
    EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("amber lg.jpg"))));
    EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("iris.jpg"))));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("dune_lg.jpg"))));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("unstocked.jpg"))));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("gone.jpg"))));
    EXPECT_FALSE(QFile::exists(scratch_.filePath(QStringLiteral("escape.jpg"))));
    EXPECT_TRUE(log.contains(QStringLiteral("gone.jpg: the image server answered 404")));
    EXPECT_TRUE(log.contains(QStringLiteral("would leave the picture folder")));
    // The chain sums up in a summary line (or a few, should the queue run dry
    // while the pass still walks).
    int fetched = 0;
    int failed = 0;
    for (const QString& line : log.messages()) {
        static const QRegularExpression summary(QStringLiteral("^pictures: (\\d+) fetched, (none|\\d+) failed"));
        if (const auto match = summary.match(line); match.hasMatch()) {
            fetched += match.captured(1).toInt();
            // The word "none" converts to 0, so both forms of the line can be added up. For
            // example, "2 fetched, none failed" followed by "1 fetched, 1 failed" gives 3 and 1.
            failed += match.captured(2).toInt();
        }
    }
    EXPECT_EQ(fetched, 3);
    EXPECT_EQ(failed, 1);
}

TEST_F(ImageManagerTest, ABodyThatIsNotAPictureFromTheServiceIsNotStored)
{
    const QString pictures = scratch_.filePath(QStringLiteral("pictures"));
    // The service has a genuine picture under this name, so the refusal comes from the faulty body
    // it is told to send and not from a missing file.
    writeFile(pictures + QStringLiteral("/iris.jpg"), pictureBytes());
    ServiceProcess service({"--pictures", pictures, "--fault", "not-picture", "--store",
                            scratch_.filePath(QStringLiteral("store.sqlite"))});
    ASSERT_TRUE(service.isListening());
    configure(QString(), service.url() + QStringLiteral("/"));
    LogCapture log;
    auto images = ImageManager::create(Configuration::load());
    images->downloadMediumImageForFragrance(fragranceWith(QStringLiteral("iris.jpg"), {}));
    waitForChain(images);
    // This message belongs to a failed decode. Checking it separates this case from an error
    // status, which would also leave no file behind.
    EXPECT_TRUE(log.contains(QStringLiteral("what we downloaded wasn't an image")));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("iris.jpg"))));
}

}  // namespace
}  // namespace kivo::test
