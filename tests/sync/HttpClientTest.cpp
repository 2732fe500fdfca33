/*
 * Drives the HTTP client against loopback servers and checks answers, failures, time limits,
 * redirects, resumed downloads, shutdown and certificate trust, then the count behind the network
 * indicator. RecordingServer covers ordinary exchanges and keeps what it was sent; CannedServer
 * writes raw bytes where an answer has to break off; an SSL server presents a certificate made on
 * the spot. Most tests use fetch(), which waits for the response, while those about concurrency
 * and shutdown call send() with a completion. Server handlers use the test's locals by reference,
 * so these must stay alive until the server has finished, and a handler held at a gate must be
 * released before its server can end.
 */
#include "platform/core/HttpClient.h"
#include "platform/core/NetworkActivity.h"
#include "platform/core/TlsTrust.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <cstdio>

namespace kivo::test {
namespace {

TEST(HttpClientTest, SendsMethodHeadersAndBodyAndReturnsTheAnswer)
{
    HttpClient http;
    RecordingServer server([](const httplib::Request&, httplib::Response& res) {
        res.status = 201;
        res.set_header("X-Answer", "yes");
        res.set_content("created", "text/plain");
    });
    HttpRequest request;
    request.method = "POST";
    request.url = server.url() + QStringLiteral("/things");
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.headers.append(qMakePair(QByteArray("Token"), QByteArray("t-1")));
    request.body = R"([{"a": 1}])";

    const auto response = fetch(http, request);
    ASSERT_TRUE(response);
    // The error is for transfers that failed; an answer of the server, whatever its status, leaves
    // it unset.
    EXPECT_FALSE(response->error);
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->body, "created");
    EXPECT_TRUE(response->headers.contains(qMakePair(QByteArray("X-Answer"), QByteArray("yes"))));

    // This also guards first(), which needs a non-empty list.
    ASSERT_EQ(server.requestCount(), 1);
    const auto seen = server.requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/things");
    EXPECT_EQ(seen.headers.at("Token"), "t-1");
    EXPECT_EQ(seen.headers.at("Content-Type"), "application/json");
    EXPECT_EQ(seen.body, R"([{"a": 1}])");
    // With an Expect header the client would hold back the body until an interim answer came,
    // which costs a wait with servers that send none.
    EXPECT_EQ(seen.headers.count("Expect"), 0u);
}

TEST(HttpClientTest, AnErrorStatusIsAnAnswerAndIsNeverRetried)
{
    HttpClient http;
    RecordingServer server([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    HttpRequest request;
    request.url = server.url() + QStringLiteral("/x");
    const auto response = fetch(http, request);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->error);
    EXPECT_EQ(response->status, 500);
    // One request in all shows that the client did not try again by itself; a repeated POST could
    // have its effect twice.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(HttpClientTest, TransportFailuresArriveAsErrors)
{
    HttpClient http;
    struct Case {
        const char* name;
        HttpRequest request;
    };
    HttpRequest refused;
    refused.url = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
    HttpRequest otherScheme;
    // A file URL has to end in an error and not in the contents of a local file.
    otherScheme.url = QStringLiteral("file:///etc/hostname");
    HttpRequest injected;
    injected.url = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
    // Sent as it stands, the line break would end the Token line and turn the remainder into a
    // header of its own.
    injected.headers.append(qMakePair(QByteArray("Token"), QByteArray("a\r\nX-Injected: 1")));
    const Case cases[] = {{"connection refused", refused},
                          {"a scheme other than http and https", otherScheme},
                          {"a header value with a line break", injected}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = fetch(http, c.request);
        // A failure comes through the same completion as an answer, so a response must exist and
        // its error must be set. Both are asserted because the next line reads through them.
        ASSERT_TRUE(response);
        ASSERT_TRUE(response->error);
        EXPECT_FALSE(response->error->description.isEmpty());
    }
}

TEST(HttpClientTest, TheTransferTimeOutEndsASlowAnswer)
{
    HttpClient http;
    Gate gate;
    RecordingServer server([&](const httplib::Request&, httplib::Response& res) {
        // The answer is held until the test opens the gate, so the 200 ms limit always runs out
        // first.
        gate.wait();
        res.set_content("late", "text/plain");
    });
    HttpRequest request;
    request.url = server.url() + QStringLiteral("/slow");
    request.transferTimeout = std::chrono::milliseconds(200);
    const auto response = fetch(http, request);
    // The gate opens before the assertions, because a failed ASSERT leaves the test at once and
    // the handler would still be blocked when the server is destroyed.
    gate.open();
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->error);
    // Either wording of a time-out will do; leaving out the first letter matches both "Timeout"
    // and "timeout".
    EXPECT_TRUE(response->error->description.contains(QStringLiteral("imeout")) ||
                response->error->description.contains(QStringLiteral("timed out")))
        << response->error->description.toStdString();
}

TEST(HttpClientTest, RedirectsFollowTheRequestsRule)
{
    HttpClient http;
    // The other origin: the same host on another port.
    RecordingServer other([](const httplib::Request&, httplib::Response& res) {
        res.set_content("elsewhere", "text/plain");
    });
    RecordingServer server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/old") {
            // The status is 302 unless another is given, and the relative target stays on this
            // origin. The page set below lets a refused redirect be told from a followed one by
            // its body.
            res.set_redirect("/new");
            res.set_content("a redirect's own page", "text/html");
        } else if (req.path == "/away") {
            res.set_redirect(other.url().toStdString() + "/taken");
        } else if (req.path == "/posted") {
            // A 303 asks the client to go on with GET. The final answer repeats the method it was
            // asked with, so the test can see the change.
            res.set_redirect("/new", 303);
        } else if (req.path == "/loop") {
            res.set_redirect("/loop");
        } else {
            res.set_content("moved here " + req.method, "text/plain");
        }
    });
    struct Case {
        const char* name;
        const char* path;
        QByteArray method;
        Redirects redirects;
        int status;           // 0: the transfer fails
        QByteArray body;
        int otherRequests;
    };
    // Refuse treats the redirect as an ordinary answer, so it succeeds with 302 and the redirect's
    // own body. SameOrigin fails instead when the target has another port, although the host is
    // the same, and the other server must then see no request at all.
    const Case cases[] = {
        {"refused: the redirect comes back as it is", "/old", "GET", Redirects::Refuse, 302, "a redirect's own page", 0},
        {"same origin: followed", "/old", "GET", Redirects::SameOrigin, 200, "moved here GET", 0},
        {"same origin: another origin is refused", "/away", "GET", Redirects::SameOrigin, 0, {}, 0},
        {"see other after a POST continues as a GET", "/posted", "POST", Redirects::SameOrigin, 200, "moved here GET", 0},
        {"a redirect loop ends", "/loop", "GET", Redirects::SameOrigin, 0, {}, 0},
        {"follow: another origin too", "/away", "GET", Redirects::Follow, 200, "elsewhere", 1},
    };
    // The other server lives through all the cases and its count only grows, so each case compares
    // the difference.
    int otherBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        HttpRequest request;
        request.method = c.method;
        request.url = server.url() + QString::fromLatin1(c.path);
        request.headers.append({QByteArrayLiteral("Token"), QByteArrayLiteral("secret-1")});
        if (c.method == "POST") {
            request.body = "[]";
        }
        request.redirects = c.redirects;
        // The list of requests grows in the same way; the count from before marks where this case
        // begins.
        const int before = server.requestCount();
        const auto response = fetch(http, request);
        ASSERT_TRUE(response);
        if (c.status == 0) {
            ASSERT_TRUE(response->error);
            // A page that came with a redirect must not be left behind as the body of a failed
            // transfer.
            EXPECT_TRUE(response->body.isEmpty());
        } else {
            ASSERT_FALSE(response->error) << response->error->description.toStdString();
            EXPECT_EQ(response->status, c.status);
            EXPECT_EQ(response->body, c.body);
        }
        EXPECT_EQ(other.requestCount() - otherBefore, c.otherRequests);
        otherBefore = other.requestCount();
        // Every hop on the same origin carried the token.
        const QList<RecordingServer::Seen> seen = server.requests().mid(before);
        ASSERT_FALSE(seen.isEmpty());
        // The first request and at most five followed redirects make six, which bounds the loop
        // case.
        EXPECT_LE(seen.size(), 6);
        for (const auto& hop : seen) {
            EXPECT_EQ(hop.headers.count("Token"), 1u) << hop.path;
        }
        // The refusal must be logged with both origins, port included, since the port is all that
        // differs here, and without the token the request carried.
        if (QByteArray(c.path) == "/away" && c.redirects == Redirects::SameOrigin) {
            EXPECT_TRUE(log.contains(QStringLiteral("refused a redirect from http://127.0.0.1:%1 to http://127.0.0.1:%2")
                                         .arg(server.port())
                                         .arg(other.port())))
                << log.messages().join('\n').toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("secret-1")));
        }
    }
}

// Sends `total` bytes in pieces of `piece`, sleeping `pause` between them,
// and before the last piece also `stallBeforeLast`.
void trickle(httplib::Response& res, size_t total, size_t piece, std::chrono::milliseconds pause,
             std::chrono::milliseconds stallBeforeLast = {})
{
    // The server calls the provider again and again with the offset reached, after trickle() has
    // returned, so the values are captured by copy.
    res.set_content_provider(total, "application/octet-stream",
                             [=](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The last piece is whatever remains. For 1048576 bytes the piece
                                 // is 1048576 / 20 = 52428, twenty of them make 1048560, and 16
                                 // bytes are left for a final call.
                                 const size_t length = std::min(piece, total - offset);
                                 // The stall comes before the last piece is written, so the client
                                 // already has the others when the data stops: 3000 of 4000 bytes
                                 // in the stalling answer.
                                 if (offset + length >= total) {
                                     std::this_thread::sleep_for(stallBeforeLast);
                                 }
                                 const std::string bytes(length, 'k');
                                 sink.write(bytes.data(), bytes.size());
                                 std::this_thread::sleep_for(pause);
                                 return true;
                             });
}

TEST(HttpClientTest, ASlowTransferThatKeepsMovingFinishesAndAStalledOneEnds)
{
    HttpClient http;
    // 1 MB in 20 pieces over about two seconds: twice the stall time, but
    // never a second without data.
    RecordingServer server([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/slow") {
            trickle(res, 1 << 20, (1 << 20) / 20, std::chrono::milliseconds(100));
        } else {
            // The pause of 1600 ms is well over the limit of 1000 ms, so the transfer has to end
            // although the last bytes would still come.
            trickle(res, 4000, 1000, std::chrono::milliseconds(0), std::chrono::milliseconds(1600));
        }
    });
    HttpRequest request;
    // The limit applies to the time without data, not to the whole transfer. The slow answer takes
    // about two seconds but has gaps of only 100 ms.
    request.stallTimeout = std::chrono::milliseconds(1000);
    request.url = server.url() + QStringLiteral("/slow");
    auto response = fetch(http, request);
    ASSERT_TRUE(response);
    ASSERT_FALSE(response->error) << response->error->description.toStdString();
    EXPECT_EQ(response->body.size(), 1 << 20);

    request.url = server.url() + QStringLiteral("/stalls");
    response = fetch(http, request);
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->code, 28) << response->error->description.toStdString();  // timed out
    // The code says only that time ran out; the description has to add that the data had stopped.
    EXPECT_TRUE(response->error->description.contains(QStringLiteral("stalled")));
}

// A loopback server that gives each connection the next of its canned
// answers, byte for byte, and closes it: an answer shorter than its
// Content-Length is a broken transfer. It keeps the request heads.
class CannedServer {
public:
    explicit CannedServer(std::vector<std::string> answers) : answers_(std::move(answers))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves the port at 0, which asks the system for a free one;
        // getsockname() below reads back the port that was chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread starts last, when the socket is listening and the members declared after
        // thread_, the mutex and the list of heads, already exist.
        thread_ = std::thread([this] {
            // Connections are served one after another, one for each answer. A client that
            // connects more often than there are answers gets none.
            for (const std::string& answer : answers_) {
                // accept() fails once the destructor has shut the listener down, which ends the
                // thread even if some answers were never asked for.
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0) {
                    return;
                }
                std::string head;
                char buffer[4096];
                // A request head ends with an empty line but may arrive in several pieces, so they
                // are collected until that line is seen. A closed or failed connection ends the
                // loop too, and what has arrived is still recorded.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                    if (got <= 0) {
                        break;
                    }
                    head.append(buffer, size_t(got));
                }
                {
                    // The head is stored before the answer goes out, so a test that has its
                    // response also finds the request that led to it. The send below suppresses
                    // SIGPIPE, which would end the whole test program if the client had already
                    // gone.
                    std::lock_guard lock(mutex_);
                    heads_.push_back(head);
                }
                ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    // The shutdown wakes a thread still waiting in accept(), which closing the socket alone does
    // not ensure on Linux. It has to come before the join, or the join could wait for ever.
    ~CannedServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/file").arg(port_); }
    std::vector<std::string> heads() const
    {
        // The list is copied under the lock because the thread may still be adding to it.
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    std::vector<std::string> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
};

TEST(HttpClientTest, ABrokenFileDownloadResumesOnlyWhileItsSourceStaysTheSame)
{
    HttpClient http;
    const std::string first(4000, 'a');
    const std::string changed(3000, 'b');
    // The first answer announces 4000 bytes and breaks after half of them.
    auto broken = [&](const std::string& validator) {
        // The length promises 4000 bytes, but 2000 follow before the connection closes. The
        // validator text has to bring its own line ends, as the empty line that ends the head
        // comes right after it.
        return "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n" + validator + "\r\n" + first.substr(0, 2000);
    };
    // Here the length is taken from the body, so the answer is complete as far as the transfer
    // goes, whatever its Content-Range claims.
    auto answer = [](const std::string& status, const std::string& headers, const std::string& body) {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers +
               "\r\n" + body;
    };
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        const char* ifRange;  // what the request for the rest must carry; null: no such request
        bool completes;
        std::string expected;  // the file afterwards
    };
    // A rest is joined on only if it begins where the file broke off: one from byte 1000 would
    // repeat bytes already held, so it fails. A 200 in reply to If-Range means that the source has
    // changed, and its body replaces the 2000 bytes received, giving 3000 times 'b' with no 'a'
    // left. The ETag of a gzip answer belongs to the compressed form, so the date must be sent in
    // its place. Wherever the download fails, the earlier content "old" has to survive.
    const Case cases[] = {
        {"the rest continues the file",
         {broken("ETag: \"v1\"\r\n"), answer("206 Partial Content", "Content-Range: bytes 2000-3999/4000\r\n",
                                                first.substr(2000))},
         "\"v1\"", true, first},
        {"a compressed first answer: the date is the validator",
         {broken("ETag: \"v1-gzip\"\r\nLast-Modified: Mon, 21 Dec 2026 08:00:00 GMT\r\nContent-Encoding: gzip\r\n"),
          answer("206 Partial Content", "Content-Range: bytes 2000-3999/4000\r\n", first.substr(2000))},
         "Mon, 21 Dec 2026 08:00:00 GMT", true, first},
        {"the file changed at its source: it starts again",
         {broken("ETag: \"v1\"\r\n"), answer("200 OK", "ETag: \"v2\"\r\n", changed)}, "\"v1\"", true, changed},
        {"a rest that starts elsewhere",
         {broken("ETag: \"v1\"\r\n"), answer("206 Partial Content", "Content-Range: bytes 1000-3999/4000\r\n",
                                                first.substr(1000))},
         "\"v1\"", false, "old"},
        {"the rest refused", {broken("ETag: \"v1\"\r\n"), answer("416 Range Not Satisfiable", "", "")}, "\"v1\"",
         false, "old"},
        {"no validator: nothing to resume", {broken("")}, nullptr, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server(c.answers);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        {
            // The target exists beforehand, so a failed download can be seen to leave it alone.
            // The enclosing block closes the file, and so writes it out, before the transfer
            // starts.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        HttpRequest request;
        request.url = server.url();
        request.bodyFile = path;
        request.resume = Resume::FromBreak;
        const auto response = fetch(http, request);
        ASSERT_TRUE(response);
        EXPECT_EQ(!response->error, c.completes);
        QFile result(path);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        EXPECT_EQ(result.readAll().toStdString(), c.expected);
        const std::vector<std::string> heads = server.heads();
        // Two heads mean one request for the rest, and a single head means that none was made. The
        // count is asserted because heads[1] is read next.
        ASSERT_EQ(heads.size(), c.ifRange ? 2u : 1u);
        if (c.ifRange) {
            // Bytes 0 to 1999 have arrived, so the rest starts at 2000. Including the line end in
            // the search rules out a longer value that merely begins the same way.
            EXPECT_NE(heads[1].find("Range: bytes=2000-\r\n"), std::string::npos) << heads[1];
            EXPECT_NE(heads[1].find(std::string("If-Range: ") + c.ifRange + "\r\n"), std::string::npos) << heads[1];
        }
    }
}

TEST(HttpClientTest, ShutdownCancelsTransfersWaitsForARunningCompletionAndDropsTheRest)
{
    Gate gate;
    RecordingServer server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/held") {
            gate.wait();
        }
        res.set_content("answer", "text/plain");
    });
    // Held by pointer, the client can be destroyed at a chosen moment, while the server and the
    // counters its completions use are still there.
    auto client = std::make_unique<HttpClient>();
    std::atomic<int> heldCompletions{0};
    std::atomic<bool> runningStarted{false};
    std::atomic<bool> runningEnded{false};
    HttpRequest quick;
    quick.url = server.url() + QStringLiteral("/quick");
    client->send(quick, [&](const HttpResponse&) {
        runningStarted = true;
        // The pause keeps this completion running while the test calls shutdown(), which must then
        // wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        runningEnded = true;
    });
    HttpRequest held;
    held.url = server.url() + QStringLiteral("/held");
    client->send(held, [&](const HttpResponse&) { ++heldCompletions; });
    // Shutting down any earlier could cancel the quick transfer too, and there would be no running
    // completion to wait for.
    ASSERT_TRUE(waitFor([&] { return runningStarted.load(); }));

    client->shutdown();
    // The completion under way ran to its end; the held transfer was
    // cancelled without its completion.
    EXPECT_TRUE(runningEnded.load());
    EXPECT_EQ(client->pendingTransfers(), 0);
    EXPECT_TRUE(client->isShutDown());
    LogCapture log;
    // A request sent after the shutdown is dropped: nothing becomes pending and its completion
    // does not run, so the log entry is its only trace.
    client->send(quick, [&](const HttpResponse&) { ++heldCompletions; });
    EXPECT_EQ(client->pendingTransfers(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("the HTTP client is shut down")));
    // Until here the held answer could not arrive, so its transfer can have left the pending count
    // only by being cancelled. Opening the gate also lets the server's handler finish.
    gate.open();
    client.reset();
    // Checked after the client is gone, so a completion delivered late, during its destruction,
    // would be counted as well.
    EXPECT_EQ(heldCompletions.load(), 0);
}

TEST(HttpClientTest, TransfersRunSideBySide)
{
    HttpClient http;
    // Two requests that each wait until both have arrived can only finish
    // when the client runs them at the same time.
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    RecordingServer server([&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        ++count;
        arrived.notify_all();
        // Waiting releases the mutex, which lets the second handler in to raise the count. The
        // limit of five seconds keeps a client that runs one transfer at a time from hanging the
        // test: its first request would get "alone" and its second "both", leaving the total at 1.
        const bool both = arrived.wait_for(lock, std::chrono::seconds(5), [&] { return count >= 2; });
        res.set_content(both ? "both" : "alone", "text/plain");
    });
    std::atomic<int> both{0};
    std::atomic<int> done{0};
    for (int i = 0; i < 2; ++i) {
        HttpRequest request;
        request.url = server.url() + QStringLiteral("/wait");
        http.send(request, [&](const HttpResponse& response) {
            // This count is raised before done, so once done reaches 2 the total is final.
            if (response.body == "both") {
                ++both;
            }
            ++done;
        });
    }
    ASSERT_TRUE(waitFor([&] { return done.load() == 2; }));
    EXPECT_EQ(both.load(), 2);
}

// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
bool writeSelfSignedCertificate(const QString& certPath, const QString& keyPath)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    bool ok = key != nullptr && cert != nullptr;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The certificate is valid from now on for 3600 seconds, an hour.
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, and the certificate is signed below with its own
        // key: that makes it self-signed.
        X509_set_issuer_name(cert, name);
        // A peer named by its address is checked against the address in the
        // certificate's alternative names.
        X509_EXTENSION* address = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
        // Adding the extension stores a copy, so the original is freed here whether or not that
        // succeeded; freeing null does nothing.
        ok = address != nullptr && X509_add_ext(cert, address, -1) == 1;
        X509_EXTENSION_free(address);
        // Signing comes last because the signature covers the names, dates, key and extension set
        // above.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    // The files are opened only when the certificate is complete, so a failure before this point
    // leaves none behind.
    FILE* certFile = ok ? std::fopen(QFile::encodeName(certPath).constData(), "w") : nullptr;
    FILE* keyFile = ok ? std::fopen(QFile::encodeName(keyPath).constData(), "w") : nullptr;
    ok = certFile != nullptr && keyFile != nullptr && PEM_write_X509(certFile, cert) == 1 &&
         PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose() must not be given null, unlike the two OpenSSL functions below, which accept it.
    // Either file may be missing if only the other could be opened.
    if (certFile != nullptr) std::fclose(certFile);
    if (keyFile != nullptr) std::fclose(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

TEST(HttpClientTest, AnHttpsPeerWithoutATrustedCertificateIsRefused)
{
    HttpClient http;
    QTemporaryDir dir;
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    ASSERT_TRUE(writeSelfSignedCertificate(certPath, keyPath));
    httplib::SSLServer server(QFile::encodeName(certPath).constData(), QFile::encodeName(keyPath).constData());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> answered{0};
    server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++answered;
        res.set_content("secret catalogue", "text/plain");
    });
    // Binding before the thread starts gives the test the port it needs for the address.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });

    HttpRequest request;
    request.url = QStringLiteral("https://127.0.0.1:%1/").arg(port);
    const auto response = fetch(http, request);
    // The server is stopped and its thread joined before any assertion: a failed ASSERT leaves the
    // test, and destroying a thread that is still joinable ends the program.
    server.stop();
    thread.join();

    ASSERT_TRUE(response);
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->code, 60) << response->error->description.toStdString();  // peer verification failed
    EXPECT_TRUE(response->body.isEmpty());
    // The handler never ran, so the client gave up during the handshake, before any request had
    // been answered.
    EXPECT_EQ(answered.load(), 0);
}

// Gives the trust test a scratch environment, whose bundle directory holds the certificate and key
// files.
class HttpsTrust : public test::ScratchEnvironment {};

TEST_F(HttpsTrust, TheShopsCaFileIsTrustedBesideTheSystemsStore)
{
    HttpClient http;
    const QString certPath = bundleFile(QStringLiteral("shop-ca.pem"));
    const QString keyPath = bundleFile(QStringLiteral("key.pem"));
    ASSERT_TRUE(writeSelfSignedCertificate(certPath, keyPath));
    httplib::SSLServer server(QFile::encodeName(certPath).constData(), QFile::encodeName(keyPath).constData());
    ASSERT_TRUE(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("catalogue", "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    HttpRequest request;
    request.url = QStringLiteral("https://127.0.0.1:%1/").arg(port);

    // A self-signed certificate is its own issuer, so naming it as the CA file is enough to trust
    // the server. The key file is valid PEM but holds no certificate. That file, a missing one and
    // no setting at all must each leave the server refused.
    struct Case {
        const char* name;
        QString caFile;
        bool trusted;
    } const cases[] = {
        {"absolute_path", certPath, true},
        {"not_a_certificate", keyPath, false},
        {"missing_file", bundleFile(QStringLiteral("none.pem")), false},
        {"not_set", QString(), false},
    };
    // All cases share one client and the trusted one comes first, so the refusals after it also
    // show that changed settings withdraw the earlier trust, and that no connection made under it
    // is used again.
    for (const Case& c : cases) {
        // As the kiosk hands its client the `ca_file` of its configuration.
        HttpClient::Settings trust = http.settings();
        // An empty entry stands for a configuration without the key, not for one with an empty
        // value.
        trust.extraCaFile =
            TlsTrust::extraCaFile(c.caFile.isEmpty() ? QVariantMap{} : QVariantMap{{"ca_file", c.caFile}});
        http.setSettings(trust);
        const auto response = fetch(http, request);
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(!response->error, c.trusted) << c.name;
        // A refused peer must not deliver its body either, so the text may be there only in the
        // trusted case.
        EXPECT_EQ(response->body == "catalogue", c.trusted) << c.name;
    }
    server.stop();
    thread.join();
}

TEST(NetworkActivityTest, TheHandlerSeesTheIndicatorOnTheMainThreadOncePerChange)
{
    QList<bool> seen;
    bool onMain = true;
    const QMetaObject::Connection watching =
        QObject::connect(&NetworkActivity::indicator(), &NetworkActivity::visibilityChanged, [&](bool visible) {
            seen.append(visible);
            onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    // Two transfers start on another thread, yet the indicator changes only once, when the count
    // leaves 0. The second start must bring no further notice.
    std::thread worker([] {
        NetworkActivity::transferStarted();
        NetworkActivity::transferStarted();
    });
    worker.join();
    EXPECT_EQ(NetworkActivity::runningTransfers(), 2);
    // The first notice has to be delivered before the transfers end, so that each change is seen
    // by itself.
    ASSERT_TRUE(waitFor([&] { return !seen.isEmpty(); }));
    NetworkActivity::transferEnded();
    // One of the two transfers still runs, so the indicator has to stay on; only the step from 1
    // to 0 turns it off.
    EXPECT_TRUE(NetworkActivity::isVisible());
    NetworkActivity::transferEnded();
    EXPECT_FALSE(NetworkActivity::isVisible());
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 2; }));
    // Events still waiting are delivered before the comparison, so a surplus notice would show up
    // as an extra entry.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    EXPECT_TRUE(onMain);
    // The handler refers to locals of this test while the indicator lives on, so a later change
    // would otherwise write to variables that are gone.
    QObject::disconnect(watching);
}

}  // namespace
}  // namespace kivo::test
