/*
 * Gives the sync tests their tools: a bounded wait that keeps Qt events running, the service as a
 * child process, an HTTP server on a thread of the test, loopback sockets, and a fixture with
 * configuration, catalogues and token. Much of it rests on waitFor(), because results arrive from
 * other threads or through the event loop. The fixture counts database replacements from SetUp()
 * on, and TearDown() lets pending transfers end before the scratch folders are given up.
 */
#include "tests/sync/SyncTestSupport.h"

#include "platform/core/Configuration.h"
#include "platform/core/HttpClient.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"
#include "store/Notifications.h"
#include "sync/CatalogueService.h"
#include "sync/CatalogueUpdate.h"
#include "sync/DownloadAgent.h"

#include <httplib.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivo::test {

std::optional<HttpResponse> fetch(HttpRequest request)
{
    std::mutex mutex;
    std::optional<HttpResponse> result;
    HttpClient::shared().send(std::move(request), [&](const HttpResponse& response) {
        std::lock_guard lock(mutex);
        result = response;
    });
    waitFor([&] {
        std::lock_guard lock(mutex);
        return result.has_value();
    });
    std::lock_guard lock(mutex);
    return result;
}

// The condition comes before the clock: one that already holds returns true without running any
// events, and it is tried once more after the last pause before the wait gives up. `done` is
// called repeatedly, on the calling thread.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Merely sleeping would hold back whatever is queued for this thread, and a condition that
        // depends on it would never become true. The short sleep keeps the loop from using a whole
        // core when no events are waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// The height is always 3, so the default is 4 by 3 pixels. A format that Qt cannot write gives an
// empty array.
QByteArray pictureBytes(const char* format, int width)
{
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void writeConfiguration(const QString& bundlePath, const QVariantMap& configuration)
{
    // ASSERT leaves only this function: after a failed write the failure is recorded, the shared
    // configuration is not reset, and the caller carries on.
    ASSERT_TRUE(PropertyList::writeFileAtomically(QDir(bundlePath).filePath(QStringLiteral("perfume-config.plist")),
                                                  configuration));
    Configuration::resetShared();
}

ServiceProcess::ServiceProcess(const QStringList& arguments)
{
    process_.setProgram(QStringLiteral(KIVO_SERVICE_PROGRAM));
    // Port 0 lets the system choose a free port, so services of tests running side by side do not
    // collide. The real one is read from the output below.
    process_.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    process_.start();
    if (!process_.waitForStarted(10000)) {
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    // The line can arrive in pieces, so output is collected up to the line break; stopping sooner
    // could cut the port number short. A process that exits ends the wait at once.
    while (!out.contains('\n') && timer.elapsed() < 10000 && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    const QString line = QString::fromUtf8(out).trimmed();
    const QString marker = QStringLiteral("listening on ");
    if (line.contains(marker)) {
        url_ = line.mid(line.indexOf(marker) + marker.size());
    }
}

ServiceProcess::~ServiceProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        terminate();
    }
    // terminate() gives up after ten seconds, so the process may still be there.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

int ServiceProcess::terminate()
{
    // Without this check processId() would be 0 for an ended process, and kill(0, ...) signals the
    // whole process group, the test included.
    if (process_.state() == QProcess::NotRunning) {
        return process_.exitCode();
    }
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(10000)) {
        return -1;
    }
    // An exit code means nothing after a crash, so a process ended by a signal counts as -1.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void ServiceProcess::kill()
{
    process_.kill();
    // Waits for the end, so that a test can open the store or start a successor without the old
    // process still running.
    process_.waitForFinished(10000);
}

QString ServiceProcess::errorOutput()
{
    // Reading takes the text out of the buffer: a second call returns only what came since.
    return QString::fromUtf8(process_.readAllStandardError());
}

RecordingServer::RecordingServer(Handler handler) : server_(std::make_unique<httplib::Server>())
{
    auto record = [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        {
            // Runs on the server's worker threads. The request is recorded before the handler
            // answers, so a test can see it while the answer is held back, and the lock is
            // released first, so a slow handler does not block requests().
            std::lock_guard lock(mutex_);
            Seen seen;
            seen.method = req.method;
            seen.path = req.target;
            for (const auto& header : req.headers) {
                // emplace() keeps the first value when a header name occurs twice.
                seen.headers.emplace(header.first, header.second);
            }
            seen.body = req.body;
            seen_.append(seen);
        }
        if (handler) {
            handler(req, res);
        }
    };
    server_->Get(R"(.*)", record);
    // Only these patterns record; a PUT, for example, leaves no entry.
    server_->Post(R"(.*)", record);
    // One request per connection, so that stopping never waits for an idle
    // kept-alive connection to time out.
    server_->set_keep_alive_max_count(1);
    // Bound on this thread, before the server's thread exists, so port_ is set when url() is first
    // asked.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // httplib's stop() has an effect only on a running server. Without this wait, a destructor
    // that came early could leave the join waiting for a server that starts afterwards.
    waitFor([this] { return server_->is_running(); }, 5000);
}

RecordingServer::~RecordingServer()
{
    // Stop comes before join, as the thread returns only when listening ends. The join also
    // outlasts handlers still at work, which use the mutex and the list.
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

QString RecordingServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QList<RecordingServer::Seen> RecordingServer::requests() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

int RecordingServer::requestCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(seen_.size());
}

int closedPort()
{
    // Binds a free port and closes it again; nothing listens there afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // getsockname() replaced the 0 with the port the system assigned, in network byte order.
    return ntohs(address.sin_port);
}

// The caller owns the descriptor and has to close it.
int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<HttpError> SyncEnvironment::downloadCatalogue()
{
    // Shared with the callback rather than held on this stack: a completion that comes after the
    // thirty seconds still finds both objects alive.
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::optional<HttpError>>();
    DownloadAgent(Configuration::load()).download(CatalogueService(Configuration::load()).urlForPath(CatalogueService::kDownloadSqlitePath),
                             CatalogueUpdate::kDownloadFileName, [done, result](const std::optional<HttpError>& error) {
                                 *result = error;
                                 *done = true;
                             });
    EXPECT_TRUE(waitFor([&] { return done->load(); }, 30000));
    // None stands for success, but also for a download that did not complete; the EXPECT above
    // tells the two apart.
    return *result;
}

void SyncEnvironment::SetUp()
{
    ScratchEnvironment::SetUp();
    // The observer holds the counter itself and not the fixture.
    auto replaced = replaced_;
    auto token = NotificationCenter::defaultCenter().addObserver(kDatabaseReplacedNotification,
                                                                 [replaced](const QVariant&) { ++*replaced; });
    // Stored as shared_ptr<void>, which still destroys the token as its real type on reset.
    observer_ = std::make_shared<ObserverToken>(std::move(token));
}

void SyncEnvironment::TearDown()
{
    // Transfers of this test must not end in the next test's folders.
    waitFor([] { return HttpClient::shared().pendingTransfers() == 0; });
    // Hand-overs to the main thread that those transfers queued (the
    // network-activity indicator's) run now, not in the next test.
    QCoreApplication::processEvents();
    // Only after the wait, so that replacements caused by late transfers still find the observer.
    observer_.reset();
    ScratchEnvironment::TearDown();
}

void SyncEnvironment::configure(const QString& serviceUrl, const QString& imageLocation)
{
    QVariantMap configuration;
    // Null and empty differ: "" is written as an empty value. Each call starts from an empty map,
    // so a key left out now is gone even if an earlier call had set it.
    if (!serviceUrl.isNull()) {
        configuration.insert(QStringLiteral("service_url"), serviceUrl);
    }
    if (!imageLocation.isNull()) {
        configuration.insert(QStringLiteral("image_location"), imageLocation);
    }
    writeConfiguration(bundlePath(), configuration);
}

void SyncEnvironment::installCatalogue(const QString& name, double lastUpdate)
{
    // Fixed notation with three decimals: by default 1489053600 would become "1.48905e+09" and
    // lose digits. The name goes into the SQL as it is, so it must not contain a single quote.
    writeBundleCatalogue(QStringLiteral("INSERT INTO data_update VALUES (1, %1);"
                                        "INSERT INTO client_profile VALUES (1, '%2', '2017-03-09');")
                             .arg(lastUpdate, 0, 'f', 3)
                             .arg(name));
    // The catalogue has only been written to the bundle so far. Asking for the database comes
    // before reading the name from the installed file.
    ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
    ASSERT_EQ(installedCatalogueName(), name);
}

QString SyncEnvironment::installedCatalogueName() const
{
    return queryValue(DatabaseHelper::databasePath(), QStringLiteral("select name from client_profile"));
}

void SyncEnvironment::storeToken(const QString& token)
{
    UserDefaults::standard().setObject(DeviceManager::kTokenKey, token);
}

QString SyncEnvironment::writeServedCatalogue(const QString& name, double lastUpdate, const QString& fileName)
{
    // Files of several calls gather in this one folder, which a test can serve as a whole. Without
    // a file name, "served" becomes served/served.sqlite.
    QDir(scratch_.path()).mkpath(QStringLiteral("served"));
    const QString path =
        QDir(scratch_.filePath(QStringLiteral("served"))).filePath(fileName.isEmpty() ? name + QStringLiteral(".sqlite") : fileName);
    writeCatalogue(path, QStringLiteral("INSERT INTO data_update VALUES (1, %1);"
                                        "INSERT INTO client_profile VALUES (1, '%2', '2017-03-09');"
                                        "INSERT INTO fragrance (id, name) VALUES (1, 'Rose Noire');")
                             .arg(lastUpdate, 0, 'f', 3)
                             .arg(name));
    return path;
}

}  // namespace kivo::test
