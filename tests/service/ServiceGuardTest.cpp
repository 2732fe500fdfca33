// kivo-service under clients that misbehave: no token, oversized and chunked
// bodies, slow clients, too many connections, bad records, a taken port.

#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace kivo::test {
namespace {

const std::string kToken = "fleet-kiosk-1";

// Takes the text after the last colon of the URL, so one ending in ":8080" gives 8080. Text there
// that is not a number gives 0.
int portOf(const ServiceProcess& service)
{
    return service.url().section(QLatin1Char(':'), -1).toInt();
}

// A client on a raw socket, for requests that no HTTP library would send.
class RawClient {
public:
    // A failed connect is only recorded, so tests check connected() before they rely on the
    // socket. The address and port go in network byte order.
    explicit RawClient(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    // Closing here is what gives a connection back to the service: the connection limit test
    // destroys its clients for that purpose. The vectors hold clients by unique_ptr, since a
    // copied object would close the same descriptor twice.
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    bool send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a connection the service has closed into a failed call;
        // without it SIGPIPE would end the test process. The result is true only when the socket
        // took the whole string.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives until the service closes the connection or `timeoutMs` pass.
    std::string readAnswer(int timeoutMs)
    {
        std::string answer;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd wait{fd_, POLLIN, 0};
            // Waits in slices of 50 ms so that the deadline is checked again even when nothing
            // arrives.
            if (::poll(&wait, 1, 50) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(fd_, buffer, sizeof(buffer), 0);
            // Zero means the service closed the connection in order, a negative value an error
            // such as a reset; both count as closed.
            if (got <= 0) {
                closed_ = true;
                break;
            }
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        return answer;
    }
    // Stays false until readAnswer() has met the end of the connection, so call that first. A
    // readAnswer() that ran out of time leaves it false.
    bool closedByService() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

// Reads the three digits after "HTTP/1.1 ", which is nine characters long: "HTTP/1.1 413 ..."
// gives 413. An empty answer, one cut short before the digits end, or other text gives -1, which
// matches no expected status.
int statusOf(const std::string& answer)
{
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) {
        return -1;
    }
    return std::stoi(answer.substr(9, 3));
}

// Starts kivo-service as its own process with the arguments of base(), to which a test adds the
// limits it wants to reach. The store is a file in the scratch folder, so tests can query it
// directly beside the running service.
class ServiceGuardTest : public SyncEnvironment {
protected:
    QString storeFile() const { return scratch_.filePath(QStringLiteral("store.sqlite")); }
    QStringList base() const
    {
        return {"--token", QString::fromStdString(kToken), "--store", storeFile()};
    }
    static httplib::Client clientFor(const ServiceProcess& service)
    {
        httplib::Client client(service.url().toStdString());
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        return client;
    }
    // The count comes back as text, so tests compare it with strings such as "2".
    QString storedRecords() const { return queryValue(storeFile(), QStringLiteral("select count(*) from log_feed")); }
};

TEST_F(ServiceGuardTest, AnUnauthenticatedUploadIsRefusedBeforeItsBodyIsSent)
{
    ServiceProcess service(base());
    ASSERT_TRUE(service.isListening());
    struct Case {
        const char* name;
        std::string head;
        int status;
    };
    // Together the cases fix the order of the checks. The same announced length gives 401 without
    // a token and 413 with one, so the token is judged before the size; the last case has no token
    // either and expects 404, so the path is judged before the token.
    const Case cases[] = {
        {"a gigabyte announced, no token",
         "POST /api/DeviceServices/UploadLogFeed HTTP/1.1\r\nHost: x\r\nContent-Length: 1200000000\r\n\r\n", 401},
        {"chunked, a wrong token",
         "POST /api/DeviceServices/UploadLogFeed HTTP/1.1\r\nHost: x\r\nToken: nope\r\n"
         "Transfer-Encoding: chunked\r\n\r\n",
         401},
        {"a gigabyte announced with the token",
         "POST /api/DeviceServices/UploadLogFeed HTTP/1.1\r\nHost: x\r\nToken: " + kToken +
             "\r\nContent-Length: 1200000000\r\n\r\n",
         413},
        {"a path that is not served",
         "POST /api/DeviceServices/Elsewhere HTTP/1.1\r\nHost: x\r\nContent-Length: 1200000000\r\n\r\n", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(portOf(service));
        ASSERT_TRUE(client.connected());
        // Only the head is sent: the answer must come without the body.
        ASSERT_TRUE(client.send(c.head));
        const std::string answer = client.readAnswer(5000);
        EXPECT_EQ(statusOf(answer), c.status) << answer;
        // The announced body never comes, so the connection can't be used for another request and
        // has to be closed. The flag is set by the readAnswer() call above.
        EXPECT_TRUE(client.closedByService());
    }
}

TEST_F(ServiceGuardTest, ChunkedBodiesAreBoundedAndDecoded)
{
    // The bound of 4096 bytes is small enough for the cases below to pass it with little data.
    ServiceProcess service(base() + QStringList{"--max-body", "4096"});
    ASSERT_TRUE(service.isListening());
    const std::string head = "POST /api/DeviceServices/UploadLogFeed HTTP/1.1\r\nHost: x\r\nToken: " + kToken +
                             "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The two records differ in id and time, so the two accepted cases are different uploads and
    // each adds a row.
    const std::string record = R"({"EntityID": 5, "ActionType": 1, "CreatedOn": "2026-12-20 09:00:00.000+0100"})";
    const std::string other = R"({"EntityID": 6, "ActionType": 1, "CreatedOn": "2026-12-20 09:00:01.000+0100"})";
    auto hexSize = [](const std::string& data) {
        char size[16];
        std::snprintf(size, sizeof(size), "%zx", data.size());
        return std::string(size);
    };
    // Frames data as one chunk: the size in hexadecimal, a line end, the data and another line
    // end. A hundred spaces become "64", the spaces and the closing line end.
    auto chunk = [&](const std::string& data) { return hexSize(data) + "\r\n" + data + "\r\n"; };
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // 100 chunks of 100 bytes hold 10,000 bytes, and the 41st takes the sum to 4100, past the
    // bound. There is no closing zero chunk, so the service has to answer from the running sum and
    // not wait for the end.
    std::string endless;
    for (int i = 0; i < 100; ++i) {
        endless += chunk(std::string(100, ' '));
    }
    // The sizes are hexadecimal: "100000" announces 1,048,576 bytes though only 5000 follow, so
    // the refusal can't depend on the chunk being complete. The text after ";" in the first case
    // is a chunk extension, which must not become part of the size or the data.
    const Case cases[] = {
        {"a feed in three chunks, one with an extension",
         chunk("[") + hexSize(record) + ";name=value\r\n" + record + "\r\n" + chunk("]") + "0\r\n\r\n", 200},
        {"a trailer after the last chunk", chunk("[" + other + "]") + "0\r\nX-Trailer: 1\r\n\r\n", 200},
        {"one chunk larger than the bound", "100000\r\n" + std::string(5000, ' '), 413},
        {"small chunks that add up beyond it", endless, 413},
        {"a size that is not hexadecimal", "zz\r\n[]\r\n0\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(portOf(service));
        ASSERT_TRUE(client.connected());
        // The result of send() isn't checked, because the service may refuse and close before it
        // has taken the whole body.
        client.send(head + c.body);
        EXPECT_EQ(statusOf(client.readAnswer(5000)), c.status);
    }
    // One record from each of the two accepted cases; the three refused ones leave nothing behind.
    EXPECT_EQ(storedRecords(), "2");
}

TEST_F(ServiceGuardTest, SlowClientsAreTimedOutAndOthersAreAnsweredMeanwhile)
{
    // Two workers against 60 slow clients: if a worker were tied up by each unfinished request,
    // the kiosk below would get no answer in time.
    ServiceProcess service(base() + QStringList{"--header-timeout", "1500", "--body-timeout", "1500", "--workers", "2"});
    ASSERT_TRUE(service.isListening());
    // Far more slow clients than workers, each sending a byte at a time:
    // half still in their head, half in their body.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 60; ++i) {
        slow.push_back(std::make_unique<RawClient>(portOf(service)));
        ASSERT_TRUE(slow.back()->connected());
        if (i % 2 == 0) {
            // The head breaks off in the middle of a header name and never gets its blank line, so
            // it stays unfinished whatever is added later.
            slow.back()->send("GET /api/DeviceServices/CatalogueInfo HTTP/1.1\r\nHo");
        } else {
            // One byte of the 100 announced is sent. At one more every 100 ms, only about 15
            // follow within the 1500 ms limit, so the body can't be completed in time.
            slow.back()->send("POST /api/DeviceServices/UploadLogFeed HTTP/1.1\r\nToken: " + kToken +
                              "\r\nContent-Length: 100\r\n\r\n[");
        }
    }
    std::atomic<bool> trickling{true};
    // Keeps bytes coming on each connection, so a timeout that started afresh with each byte would
    // never fire. It goes on sending to connections that are already closed, where send() just
    // fails. The vector must not change while this thread runs.
    std::thread trickle([&] {
        while (trickling) {
            for (auto& client : slow) {
                client->send(" ");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Meanwhile a kiosk's requests are answered.
    httplib::Client client = clientFor(service);
    const httplib::Headers headers{{"Token", kToken}};
    for (int i = 0; i < 5; ++i) {
        // The ids run from 1 to 5, so these are five different uploads and each one is stored.
        const auto res = client.Post("/api/DeviceServices/UploadLogFeed", headers,
                                     R"([{"EntityID": )" + std::to_string(i + 1) +
                                         R"(, "ActionType": 2, "CreatedOn": "2026-12-20 09:00:00.000+0100"}])",
                                     "application/json");
        ASSERT_TRUE(res) << "request " << i << " was not answered beside the slow clients";
        EXPECT_EQ(res->status, 200);
    }

    // The slow ones are cut off at their deadline, however steadily they send.
    for (auto& slowClient : slow) {
        // The clients are read one after another, but their deadlines run side by side: a later
        // client's answer usually waits in its socket already, so the limit of 6000 ms isn't spent
        // 60 times.
        const std::string answer = slowClient->readAnswer(6000);
        EXPECT_TRUE(slowClient->closedByService());
        EXPECT_EQ(statusOf(answer), 408);
    }
    // The flag has to be cleared before the join, or the thread would loop for ever.
    trickling = false;
    trickle.join();
    // Only the kiosk's five records are there; the half-sent uploads stored nothing.
    EXPECT_EQ(storedRecords(), "5");
}

TEST_F(ServiceGuardTest, AClientThatReadsItsDownloadSlowlyHoldsNoWorker)
{
    // A "catalogue" far larger than what the sockets buffer between them.
    const QString big = scratch_.filePath(QStringLiteral("big.sqlite"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray block(1024 * 1024, 'k');
    for (int i = 0; i < 32; ++i) {
        file.write(block);
    }
    file.close();
    // With a single worker, a download that kept it busy until the client had read the lot would
    // hold up the requests below.
    ServiceProcess service(base() + QStringList{"--catalogue", big, "--workers", "1"});
    ASSERT_TRUE(service.isListening());

    RawClient slow(portOf(service));
    ASSERT_TRUE(slow.connected());
    // Nothing is read from this socket until readAnswer() further down, so the transfer stalls
    // once the buffers between the two processes are full.
    ASSERT_TRUE(slow.send("GET /api/DeviceServices/DownloadSqlite HTTP/1.1\r\nHost: x\r\nToken: " + kToken + "\r\n\r\n"));
    // Gives the service time to take up the download and fill those buffers before the other
    // requests come.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The only worker is free again: other kiosks are answered meanwhile.
    httplib::Client client = clientFor(service);
    // Shorter than the 10 seconds clientFor() sets, so a request stuck behind the download fails
    // soon.
    client.set_read_timeout(5);
    for (int i = 0; i < 3; ++i) {
        const auto res = client.Get("/api/DeviceServices/CatalogueInfo", {{"Token", kToken}});
        ASSERT_TRUE(res) << "request " << i << " waited for the slow download";
        EXPECT_EQ(res->status, 200);
    }
    // And the slow one still gets its whole answer.
    const std::string answer = slow.readAnswer(20000);
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_TRUE(slow.closedByService());
    const std::size_t headEnd = answer.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    // The body starts four bytes after headEnd, past the blank line: with headEnd at 200 it starts
    // at 204. What is left must be the 32 blocks of 1 MiB, so a cut in the middle would show.
    EXPECT_EQ(answer.size() - headEnd - 4, 32u * 1024 * 1024);
}

TEST_F(ServiceGuardTest, ConnectionsBeyondTheBoundAreAnswered503AndTheServiceRecovers)
{
    ServiceProcess service(base() + QStringList{"--max-connections", "4"});
    ASSERT_TRUE(service.isListening());
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawClient>(portOf(service)));
        ASSERT_TRUE(idle.back()->connected());
        // The blank line that ends a head is missing, so each of the four requests stays open and
        // holds its connection.
        idle.back()->send("GET / HTTP/1.1\r\n");
    }
    // Lets the service accept the four before the fifth arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawClient fifth(portOf(service));
    ASSERT_TRUE(fifth.connected());
    // The fifth client has sent nothing, so the 503 comes from the number of connections and not
    // from a request.
    EXPECT_EQ(statusOf(fifth.readAnswer(5000)), 503);

    // Destroying the clients closes their sockets; the pause after it lets the service notice and
    // free the four places.
    idle.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    httplib::Client client = clientFor(service);
    const auto res = client.Get("/api/DeviceServices/CatalogueInfo", {{"Token", kToken}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);  // no catalogue served: answered, not refused
}

TEST_F(ServiceGuardTest, RecordsOutsideWhatTheKioskLogsAreRefused)
{
    ServiceProcess service(base());
    ASSERT_TRUE(service.isListening());
    httplib::Client client = clientFor(service);
    const httplib::Headers headers{{"Token", kToken}};
    struct Case {
        const char* name;
        std::string entity;
        std::string action;
        int status;
    };
    // Ids and action types are kept as text so that they reach the JSON digit for digit.
    // 9223372036854775807 is the largest signed 64-bit value and is accepted; one more is 2^63 and
    // is refused. Action types are accepted from 1 to 6, so 0, 7 and -1 lie just outside or below.
    const Case cases[] = {
        {"an id of 2^64", "18446744073709551616", "1", 400},
        {"an id of 2^63", "9223372036854775808", "1", 400},
        {"a huge id", "1e300", "1", 400},
        {"action type 0", "1", "0", 400},
        {"action type 7", "1", "7", 400},
        {"a negative action type", "1", "-1", 400},
        {"the largest 64-bit id", "9223372036854775807", "6", 200},
        {"action type 1", "42", "1", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first record is valid in each case, so a refusal also shows that a good record isn't
        // kept when the one beside it is bad.
        const std::string body = R"([{"EntityID": 1, "ActionType": 1, "CreatedOn": "2026-12-20 09:00:00.000+0100"},
            {"EntityID": )" + c.entity + R"(, "ActionType": )" + c.action +
                                 R"(, "CreatedOn": "2026-12-20 09:00:01.000+0100"}])";
        const auto res = client.Post("/api/DeviceServices/UploadLogFeed", headers, body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
    }
    // Two accepted uploads of two records each. Both hold the same first record and it counts
    // twice: repeats are recognised by upload, not by single record.
    EXPECT_EQ(storedRecords(), "4");
    // The id comes back exactly. Had it passed through a double, it would have been rounded to
    // 2^63.
    EXPECT_EQ(queryValue(storeFile(), QStringLiteral("select max(entity_id) from log_feed")), "9223372036854775807");
}

TEST_F(ServiceGuardTest, ADayFileSentAgainIsAnswered200AndStoredOnce)
{
    ServiceProcess service(base());
    ASSERT_TRUE(service.isListening());
    httplib::Client client = clientFor(service);
    const httplib::Headers headers{{"Token", kToken}};
    // Both texts hold the same two records with the same values; only the white space and the
    // order of the keys differ.
    const std::string pretty = R"([
    {
        "ActionType": 1,
        "CreatedOn": "2026-12-20 09:00:00.000+0100",
        "EntityID": 11
    },
    {
        "ActionType": 6,
        "CreatedOn": "2026-12-20 09:00:05.000+0100",
        "EntityID": 12
    }
])";
    const std::string compact = R"([{"EntityID":11,"ActionType":1,"CreatedOn":"2026-12-20 09:00:00.000+0100"},)"
                                R"({"EntityID":12,"ActionType":6,"CreatedOn":"2026-12-20 09:00:05.000+0100"}])";
    // The repeated text tests an identical copy, the compact one a copy with other bytes. Since
    // one row in uploads is expected for the three, a day file has to be recognised by its records
    // and not by its raw text.
    for (const std::string& body : {pretty, pretty, compact}) {
        const auto res = client.Post("/api/DeviceServices/UploadLogFeed", headers, body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_EQ(storedRecords(), "2");
    EXPECT_EQ(queryValue(storeFile(), QStringLiteral("select count(*) from uploads")), "1");
}

TEST_F(ServiceGuardTest, ASecondServiceOnAPortInUseRefusesToStart)
{
    ServiceProcess first(base());
    ASSERT_TRUE(first.isListening());
    QProcess second;
    // The second process gets the same token and store as the first, plus the port the first one
    // holds.
    second.start(QStringLiteral(KIVO_SERVICE_PROGRAM),
                 base() + QStringList{"--port", QString::number(portOf(first))});
    // A service that did start would keep running, so this wait would time out and fail the test.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_NE(second.exitCode(), 0);
    const QString error = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("already in use"))) << error.toStdString();
    EXPECT_FALSE(second.readAllStandardOutput().contains("listening on"));
    // The first one still answers.
    httplib::Client client = clientFor(first);
    const auto res = client.Get("/api/DeviceServices/CatalogueInfo", {{"Token", kToken}});
    // Only that an answer came matters here; its status isn't checked.
    ASSERT_TRUE(res);
}

TEST_F(ServiceGuardTest, AStartWithoutACatalogueToServeSaysSo)
{
    const QString served = writeServedCatalogue(QStringLiteral("Shop"), 1000);
    const QString empty = scratch_.filePath(QStringLiteral("empty.sqlite"));
    const QString text = scratch_.filePath(QStringLiteral("notes.sqlite"));
    const QString emptyFolder = scratch_.filePath(QStringLiteral("catalogues"));
    // The temporary QFile creates the file and closes it at the end of the statement, leaving it
    // with zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a catalogue\n");
    notes.close();
    ASSERT_TRUE(QDir().mkpath(emptyFolder));
    struct Case {
        const char* name;
        QStringList arguments;
        const char* warning;  // none expected when empty
    };
    // Each warning is only a part of the expected message, beginning at the file or folder name,
    // so the scratch folder's changing path doesn't matter.
    const Case cases[] = {
        {"a catalogue", {"--catalogue", served}, ""},
        {"none given", {}, "no --catalogue given"},
        {"missing", {"--catalogue", scratch_.filePath("gone.sqlite")}, "gone.sqlite does not exist"},
        {"empty file", {"--catalogue", empty}, "empty.sqlite is empty"},
        {"not a catalogue", {"--catalogue", text}, "notes.sqlite is not a catalogue"},
        {"folder without one", {"--catalogue", emptyFolder}, "catalogues holds no catalogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceProcess service(base() + c.arguments);
        ASSERT_TRUE(service.isListening());  // a warning, not a refusal: a folder may be filled later
        service.terminate();
        const QString errors = service.errorOutput();
        // An empty text stands for the working catalogue, where the word "warning" must not appear
        // at all.
        if (*c.warning == '\0') {
            EXPECT_FALSE(errors.contains("warning")) << errors.toStdString();
        } else {
            EXPECT_TRUE(errors.contains(QStringLiteral("kivo-service: warning: ")) && errors.contains(c.warning))
                << errors.toStdString();
        }
    }
}

TEST_F(ServiceGuardTest, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* program : {KIVO_SERVICE_PROGRAM, KIVO_FLEET_SIM_PROGRAM}) {
        SCOPED_TRACE(program);
        QProcess process;
        process.start(QString::fromUtf8(program), {"--help"});
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), 0);
        // The usage has to be the first thing on standard output; printed to standard error, it
        // would fail here.
        EXPECT_TRUE(process.readAllStandardOutput().startsWith("usage: "));
    }
}

}  // namespace
}  // namespace kivo::test
