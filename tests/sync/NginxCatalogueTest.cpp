// The kiosk against Debian's nginx serving the catalogue and the pictures as
// a shop's local cache or a CDN would, with the configuration the service's
// documentation gives, in front of kivo-service for the rest.

#include "platform/core/Documents.h"
#include "platform/core/Configuration.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"
#include "sync/CatalogueUpdate.h"
#include "sync/ImageManager.h"
#include "tests/sync/NginxServer.h"
#include "tests/sync/SyncTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kivo::test {
namespace {

const QString kToken = QStringLiteral("kiosk-cdn-1");

// The shop's line between the kiosk and nginx: a loopback relay that passes
// every connection through, except that the first answer's body is cut off
// after `cutPercent` of its Content-Length, as a Wi-Fi drop would.
class CuttingRelay {
public:
    CuttingRelay(int targetPort, int cutPercent) : target_(targetPort), cutPercent_(cutPercent)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::listen(listener_, 16);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~CuttingRelay()
    {
        stop_ = true;
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (std::thread& t : pipes_) {
            t.join();
        }
        ::close(listener_);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    void acceptLoop()
    {
        bool first = true;
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            std::lock_guard lock(mutex_);
            pipes_.emplace_back([this, client, cut = first] { pipe(client, cut); });
            first = false;
        }
    }

    // Passes bytes both ways until either side closes, or the cut.
    void pipe(int client, bool cut)
    {
        const int server = connectLoopback(target_);
        auto send = [](int fd, const char* data, std::size_t size) {
            return size == 0 || ::send(fd, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
        };
        std::string head;                // the answer's head, while it is not complete
        std::optional<long long> room;   // body bytes still let through
        char buffer[16384];
        while (server >= 0 && !stop_) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0) {
                continue;
            }
            if (fds[0].revents != 0) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0 || !send(server, buffer, static_cast<std::size_t>(n))) break;
            }
            if (fds[1].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(server, buffer, sizeof buffer);
            if (n <= 0) break;
            if (!cut) {
                if (!send(client, buffer, static_cast<std::size_t>(n))) break;
                continue;
            }
            std::string chunk(buffer, static_cast<std::size_t>(n));
            if (!room) {
                head += chunk;
                const std::size_t end = head.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                static const QRegularExpression length(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"));
                const auto match = length.match(QString::fromStdString(head.substr(0, end)));
                room = match.hasMatch() ? match.captured(1).toLongLong() * cutPercent_ / 100 : (1LL << 62);
                if (!send(client, head.data(), end + 4)) break;
                chunk = head.substr(end + 4);
            }
            const auto take = static_cast<std::size_t>(std::min<long long>(*room, static_cast<long long>(chunk.size())));
            if (!send(client, chunk.data(), take)) break;
            *room -= static_cast<long long>(take);
            if (*room <= 0) break;  // the cut
        }
        ::close(client);
        if (server >= 0) ::close(server);
    }

    int target_;
    int cutPercent_;
    int listener_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> pipes_;
};

// A few thousand rows, so that the file spans many pages and compresses as
// a real catalogue does.
const QString kRows = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
    " INSERT INTO fragrance (id, name, brand_name, salesbites)"
    " SELECT i, 'Fragrance ' || i, 'Maison ' || (i % 97),"
    " 'A fresh accord of bergamot and cedar, number ' || (i * 7919 % 10007) FROM n;");

QString yesterday()
{
    return QStringLiteral("INSERT INTO data_update VALUES (1, 1500);"
                          "INSERT INTO client_profile VALUES (1, 'yesterday', '2017-03-09');") +
           kRows + QStringLiteral("UPDATE fragrance SET name = 'Rose Noire' WHERE id = 7;");
}

class NginxCatalogueTest : public SyncEnvironment {
protected:
    void SetUp() override
    {
        SyncEnvironment::SetUp();
        // The catalogue nginx serves, with its gzip form.
        const QString folder = QDir(nginx_.content()).filePath(QStringLiteral("catalogue"));
        QDir().mkpath(folder);
        served_ = QDir(folder).filePath(QStringLiteral("current.sqlite"));
        writeCatalogue(served_, QStringLiteral("INSERT INTO data_update VALUES (1, 2000);"
                                               "INSERT INTO client_profile VALUES (1, 'from the cache', '2017-03-09');") +
                                    kRows);
        // The day before's catalogue stays in the origin's folder, for deltas.
        writeCatalogue(QDir(folder).filePath(QStringLiteral("yesterday.sqlite")), yesterday());
        ASSERT_EQ(QProcess::execute(QStringLiteral("gzip"), {"-k", "-9", served_}), 0);
        // One picture in its size's folder, one for both sizes.
        QDir(nginx_.content()).mkpath(QStringLiteral("pictures/md"));
        picture_ = pictureBytes("PNG", 8);
        for (const char* name : {"pictures/md/Rose Noir.png", "pictures/Vetiver.png"}) {
            QFile file(QDir(nginx_.content()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(picture_) == picture_.size());
        }

        // The origin serves the same catalogue (for the update report) and
        // checks tokens; nginx serves the file with the documented configuration.
        origin_ = std::make_unique<ServiceProcess>(
            QStringList{"--catalogue", folder, "--token", kToken, "--store", scratch_.filePath("store.sqlite")});
        ASSERT_TRUE(origin_->isListening());
        QString config = QString::fromUtf8(readWhole(QStringLiteral(KIVO_SOURCE_DIR "/tools/service/nginx/catalogue-cache.conf")));
        ASSERT_FALSE(config.isEmpty());
        config.replace(QLatin1String("@ORIGIN@"), origin_->url().mid(7));
        ASSERT_TRUE(nginx_.start(config)) << nginx_.failure().toStdString();
        storeToken(kToken);
    }

    QStringList downloadLines() const
    {
        return nginx_.accessLog().split(QLatin1Char('\n')).filter(QStringLiteral("/api/DeviceServices/DownloadSqlite"));
    }

    NginxServer nginx_;
    std::unique_ptr<ServiceProcess> origin_;
    QString served_;
    QByteArray picture_;
};

TEST_F(NginxCatalogueTest, TheKioskUpdatesGzippedByteForByteAndFetchesItsPicturesFromNginx)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    configure(nginx_.url(), nginx_.url() + QStringLiteral("/"));
    const int before = replacedCount();
    CatalogueUpdate::start(Configuration::load());
    ASSERT_TRUE(waitFor([&] { return replacedCount() == before + 1; }, 30000));
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));

    EXPECT_EQ(readWhole(DatabaseHelper::databasePath()), readWhole(served_));
    EXPECT_EQ(installedCatalogueName(), QStringLiteral("from the cache"));
    // nginx sent the precompressed form, and the report came from the origin.
    EXPECT_EQ(downloadLines(), QStringList{"GET /api/DeviceServices/DownloadSqlite 200 gzip - -"});
    EXPECT_TRUE(nginx_.accessLog().contains(QStringLiteral("GET /api/DeviceServices/CatalogueInfo 200")));
    EXPECT_LT(QFileInfo(served_ + ".gz").size(), QFileInfo(served_).size() * 2 / 5);

    // Without the kiosk's token nginx sends nothing of the file; pictures need none.
    HttpRequest anonymous;
    anonymous.url = nginx_.url() + CatalogueService::kDownloadSqlitePath;
    const std::optional<HttpResponse> refused = fetch(anonymous);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_FALSE(refused->body.contains("SQLite format"));
    // The kiosk's image store fetches its pictures from nginx as from any image server.
    Fragrance fragrance;
    fragrance.mediumImage = QStringLiteral("Rose Noir.png");
    fragrance.largeImage = QStringLiteral("Vetiver.png");
    auto images = ImageManager::create(Configuration::load());
    images->downloadMediumImageForFragrance(fragrance);
    images->downloadLargeImageForFragrance(fragrance);
    ASSERT_TRUE(waitFor([&] { return !images->isDownloading(); }));
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
    EXPECT_EQ(readWhole(documentsFile(QStringLiteral("Rose Noir.png"))), picture_);
    EXPECT_EQ(readWhole(documentsFile(QStringLiteral("Vetiver.png"))), picture_);
    EXPECT_TRUE(nginx_.accessLog().contains(QStringLiteral("GET /md/Rose Noir.png 200")));
    EXPECT_TRUE(nginx_.accessLog().contains(QStringLiteral("GET /Vetiver.png 200")));  // try_files found it for both sizes
}

TEST_F(NginxCatalogueTest, AKioskADayBehindGetsItsDeltaFromTheServiceThroughNginx)
{
    writeBundleCatalogue(yesterday());  // installed on first use
    ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
    ASSERT_EQ(installedCatalogueName(), QStringLiteral("yesterday"));
    configure(nginx_.url());
    const int before = replacedCount();
    CatalogueUpdate::start(Configuration::load());
    ASSERT_TRUE(waitFor([&] { return replacedCount() == before + 1; }, 30000));
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));

    EXPECT_EQ(installedCatalogueName(), QStringLiteral("from the cache"));
    const QString log = nginx_.accessLog();
    EXPECT_TRUE(log.contains(QStringLiteral("GET /api/DeviceServices/DownloadDelta 200"))) << log.toStdString();
    EXPECT_TRUE(downloadLines().isEmpty()) << log.toStdString();
}

TEST_F(NginxCatalogueTest, ADownloadCutOnTheWayFromNginxResumesWithARange)
{
    installCatalogue(QStringLiteral("installed"), 1000);
    const QByteArray file = readWhole(served_);
    for (int percent : {10, 50, 99}) {
        SCOPED_TRACE(percent);
        const int before = downloadLines().size();
        CuttingRelay line(nginx_.url().section(QLatin1Char(':'), -1).toInt(), percent);
        configure(line.url());
        LogCapture log;
        const std::optional<HttpError> error = downloadCatalogue();
        ASSERT_FALSE(error.has_value()) << error->description.toStdString();

        EXPECT_EQ(readWhole(DatabaseHelper::databasePath()), file);
        EXPECT_TRUE(log.contains(QStringLiteral("asking for the rest (attempt 1)")));
        EXPECT_FALSE(log.contains(QStringLiteral("attempt 2")));
        // The gzip answer broke; the rest came as a range of the same file, by its date.
        const QStringList lines = downloadLines().mid(before);
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral(" gzip "))) << lines[0].toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^GET \\S+ 206 - bytes=\\d+- -$")).match(lines[1]).hasMatch())
            << lines[1].toStdString();
    }
}

}  // namespace
}  // namespace kivo::test
