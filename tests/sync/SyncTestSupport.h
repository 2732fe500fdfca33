#pragma once

#include "platform/core/HttpClient.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kivo::test {

// Runs the Qt event loop until `done` holds or `timeoutMs` pass; true when it held.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);
// Sends one request on `http` and waits (bounded) for its completion; none
// when it did not come.
std::optional<HttpResponse> fetch(HttpClient& http, HttpRequest request);

// A PNG picture of a few pixels, as an image server would send it.
QByteArray pictureBytes(const char* format = "PNG", int width = 4);

// Writes the bundle's perfume-config.plist and makes the process read it again.
void writeConfiguration(const QString& bundlePath, const QVariantMap& configuration);

// kivo-service started as its own process on a free loopback port. The
// constructor waits (bounded) for its "listening on" line.
class ServiceProcess {
public:
    explicit ServiceProcess(const QStringList& arguments);
    ~ServiceProcess();
    bool isListening() const { return !url_.isEmpty(); }
    // "http://127.0.0.1:PORT"
    QString url() const { return url_; }
    // Sends SIGTERM and waits (bounded); the exit code, or -1 when it did not end.
    int terminate();
    // Kills it at once (SIGKILL), as a crash or a pulled plug would.
    void kill();
    QString errorOutput();

private:
    QProcess process_;
    QString url_;
};

// An HTTP server inside the test on a free loopback port that records every
// request and answers through a handler the test sets.
class RecordingServer {
public:
    struct Seen {
        std::string method;
        std::string path;     // as it came on the request line, percent-encoding intact
        std::map<std::string, std::string> headers;
        std::string body;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit RecordingServer(Handler handler);
    ~RecordingServer();

    QString url() const;
    int port() const { return port_; }
    QList<Seen> requests() const;
    int requestCount() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    QList<Seen> seen_;
};

// Holds a server's answer back until the test opens it; a wait ends after
// five seconds at the latest, so a failing test does not hang.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// A port on loopback where nothing listens.
int closedPort();
// A socket connected to `port` on loopback; -1 when nothing accepts there.
int connectLoopback(int port);
// The file's bytes; empty when it cannot be read.
QByteArray readWhole(const QString& path);

// A scratch documents and bundle folder with a configuration and, on request,
// an installed catalogue and a stored token.
class SyncEnvironment : public ScratchEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the configuration with these service and image addresses (a null
    // string leaves the key out).
    void configure(const QString& serviceUrl, const QString& imageLocation = {});
    // Installs a catalogue named `name` (client_profile) with this last update.
    void installCatalogue(const QString& name, double lastUpdate);
    // The name of the installed catalogue, read from the file.
    QString installedCatalogueName() const;
    void storeToken(const QString& token);
    // A catalogue file outside the documents folder, for a service to serve.
    QString writeServedCatalogue(const QString& name, double lastUpdate, const QString& fileName = {});
    // Downloads the catalogue from the configured service with the kiosk's
    // agent, as "newDatabase.sqlite", and waits (bounded) for its completion.
    std::optional<HttpError> downloadCatalogue();
    // Counts kDatabaseReplacedNotification while the test runs.
    int replacedCount() const { return replaced_->load(); }

    // The test's own HTTP client, shut down when the test ends.
    HttpClient http_;

private:
    std::shared_ptr<std::atomic<int>> replaced_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<void> observer_;
};

}  // namespace kivo::test
