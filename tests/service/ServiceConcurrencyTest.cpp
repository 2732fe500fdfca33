// The service in this process, answered by many clients at once and stopped
// while requests are in flight: run under ThreadSanitizer too.

#include "tools/service/LogStore.h"
#include "tools/service/ReferenceService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace kivo::test {
namespace {

using service::LogStore;
using service::ReferenceService;
using service::ServiceOptions;

// Builds one upload: a JSON array of 20 records whose ids start at sender * 1000, so sender 3
// writes 3000 to 3019 and no two senders share an id below a thousand records. The action type
// cycles from 1 to 6, and day 2 gives the date 2026-12-12. The same sender and day give the same
// bytes, which is how a test sends a file twice.
std::string dayFile(int sender, int day)
{
    std::string body = "[";
    for (int i = 0; i < 20; ++i) {
        body += (i > 0 ? "," : "") + std::string(R"({"EntityID": )") + std::to_string(sender * 1000 + i) +
                R"(, "ActionType": )" + std::to_string(1 + i % 6) + R"(, "CreatedOn": "2026-12-)" +
                std::to_string(10 + day) + R"( 09:00:00.000+0100"})";
    }
    return body + "]";
}

// Runs a ReferenceService inside the test process: the constructor binds and then starts a thread
// that listens, and stop() or the destructor ends that thread.
class RunningService {
public:
    explicit RunningService(ServiceOptions options) : service_(std::move(options))
    {
        QString error;
        port_ = service_.bind(error);
        EXPECT_GT(port_, 0) << error.toStdString();
        // The port is bound and stored before the thread starts, so client threads may read port()
        // without a lock.
        thread_ = std::thread([this] { service_.listen(); });
    }
    ~RunningService() { stop(); }
    // May run twice, once from the test and again from the destructor; joinable() is false after
    // the first join, so the second call doesn't join again. The join must come before the members
    // go, because the thread uses service_ and destroying a joinable std::thread ends the process.
    void stop()
    {
        service_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int port() const { return port_; }

private:
    ReferenceService service_;
    int port_ = -1;
    std::thread thread_;
};

TEST(ServiceConcurrencyTest, ManyKiosksUploadingAtOnceAreEachStoredOnce)
{
    QTemporaryDir scratch;
    const QString store = scratch.filePath(QStringLiteral("store.sqlite"));
    ServiceOptions options;
    // Port 0 lets the system pick a free port, which is then read back through port().
    options.port = 0;
    options.store = store;
    options.tokens = {QStringLiteral("kiosk-a"), QStringLiteral("kiosk-b")};
    options.limits.workers = 4;
    RunningService service(options);
    ASSERT_GT(service.port(), 0);

    // Eight kiosks, each sending three day files, every one of them twice.
    std::atomic<int> answered{0};
    std::vector<std::thread> kiosks;
    for (int k = 0; k < 8; ++k) {
        kiosks.emplace_back([&, k] {
            // Kiosks 0, 2, 4 and 6 share one token and the odd ones the other, so uploads under
            // the same token overlap as well.
            const httplib::Headers headers{{"Token", k % 2 == 0 ? "kiosk-a" : "kiosk-b"}};
            for (int day = 0; day < 3; ++day) {
                for (int copy = 0; copy < 2; ++copy) {
                    // A new client for each request means a new connection each time, 48 over the
                    // test.
                    httplib::Client client("127.0.0.1", service.port());
                    client.set_read_timeout(20);
                    const auto res =
                        client.Post("/api/DeviceServices/UploadLogFeed", headers, dayFile(k, day), "application/json");
                    if (res && res->status == 200) {
                        ++answered;
                    }
                }
            }
        });
    }
    for (std::thread& kiosk : kiosks) {
        kiosk.join();
    }
    // The service is stopped before its store is opened here, so the count is taken once nothing
    // is being written.
    service.stop();
    EXPECT_EQ(answered, 8 * 3 * 2);
    QString error;
    auto kept = LogStore::open(store, 1, error);
    ASSERT_TRUE(kept) << error.toStdString();
    // 24 different day files of 20 records make 480; storing the second copies too would make 960.
    EXPECT_EQ(kept->recordCount(), 8 * 3 * 20);
}

TEST(ServiceConcurrencyTest, LargeAnswersFinishedByTheReadingThreadArriveWhole)
{
    QTemporaryDir scratch;
    const QString big = scratch.filePath(QStringLiteral("big.sqlite"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is filler of 12 MiB, since this test only checks how many bytes arrive.
    file.write(QByteArray(12 * 1024 * 1024, 'c'));
    file.close();
    ServiceOptions options;
    options.port = 0;
    options.store = scratch.filePath(QStringLiteral("store.sqlite"));
    options.catalogue = big;
    options.tokens = {QStringLiteral("kiosk-a")};
    options.limits.workers = 1;
    RunningService service(options);
    ASSERT_GT(service.port(), 0);
    std::atomic<int> whole{0};
    std::vector<std::thread> downloads;
    for (int d = 0; d < 4; ++d) {
        downloads.emplace_back([&] {
            httplib::Client client("127.0.0.1", service.port());
            client.set_read_timeout(30);
            std::size_t received = 0;
            // Reads in small steps with pauses, so the answers outlast the
            // sockets' buffers and the worker hands them back.
            const auto res = client.Get("/api/DeviceServices/DownloadSqlite", {{"Token", "kiosk-a"}},
                                        [&](const char*, size_t length) {
                                            received += length;
                                            // True when this piece crossed a 1 MiB mark. Going
                                            // from 1,048,000 to 1,052,096 bytes with a piece of
                                            // 4096 leaves a remainder of 3520, which is below
                                            // 4096, so the reader pauses.
                                            if (received % (1024 * 1024) < length) {
                                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                            }
                                            // Returning false would make httplib cancel the
                                            // download.
                                            return true;
                                        });
            if (res && res->status == 200 && received == 12u * 1024 * 1024) {
                ++whole;
            }
        });
    }
    for (std::thread& download : downloads) {
        download.join();
    }
    EXPECT_EQ(whole, 4);
}

// The answers aren't looked at, because requests cut off by the stop may fail. What is tested is
// that stop() returns and each join ends; a thread left hanging would hang the test.
TEST(ServiceConcurrencyTest, StoppingWhileClientsAreMidRequestEndsEveryThread)
{
    QTemporaryDir scratch;
    ServiceOptions options;
    options.port = 0;
    options.store = scratch.filePath(QStringLiteral("store.sqlite"));
    options.tokens = {QStringLiteral("kiosk-a")};
    options.limits.workers = 2;
    auto service = std::make_unique<RunningService>(options);
    ASSERT_GT(service->port(), 0);
    std::atomic<bool> going{true};
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; going && i < 200; ++i) {
                httplib::Client client("127.0.0.1", service->port());
                // The two-second limits keep a client from waiting long on a service that has
                // gone, so the joins below end.
                client.set_connection_timeout(2);
                client.set_read_timeout(2);
                client.Post("/api/DeviceServices/UploadLogFeed", {{"Token", "kiosk-a"}}, dayFile(c, i),
                            "application/json");
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Stopping comes before going is cleared, so the clients are still sending while the service
    // shuts down.
    service->stop();
    going = false;
    for (std::thread& client : clients) {
        client.join();
    }
    // Destroyed only after the joins, because the client threads call service->port() until they
    // end.
    service.reset();
    SUCCEED();
}

}  // namespace
}  // namespace kivo::test
