#pragma once

#include "tools/service/ServiceMessages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kivo::service {

// How much one client may cost the service. Every connection gets its whole
// request head within headerTimeout of being accepted and its whole body
// within bodyTimeout of the head, whatever the pace of its bytes; an answer
// is dropped when the client takes none of it for writeTimeout; beyond
// maxConnections a new connection is answered 503 at once.
struct ServerLimits {
    std::size_t maxConnections = 1024;
    int workers = 16;
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{60000};
    std::chrono::milliseconds writeTimeout{60000};
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
};

// The service's HTTP/1.1 server. One thread reads every connection's request
// (non-blocking, so a slow client costs a socket, not a thread); a complete
// request goes to a fixed pool of workers that run the handler and write the
// answer. An answer the client does not take at once (a catalogue download
// over a slow shop line) goes back to the reading thread, which writes the
// rest as the client takes it, so no worker waits for a slow reader. Before
// a body is read, `admit` sees the request head and may answer instead (a
// missing token, an unknown path), so an unwanted body is never read. Bodies
// beyond the bound are refused with 413, whether announced by Content-Length
// or sent chunked. Every answer closes its connection. The server owns the
// sockets, the time-outs and the threads; RequestReader parses each request
// and ServiceAnswers makes and writes the answers' bytes.
//
// Ownership: owns the listening socket, the connections and its threads;
// stop() may be called from any thread and makes run() return once the
// workers have finished their current answers.
// Threads: run() serves on its caller's thread with its own reader and
// worker threads; stop() from any thread.
class ServiceHttpServer {
public:
    using Admit = std::function<std::optional<ServiceResponse>(const ServiceRequest& head)>;
    using Handler = std::function<void(const ServiceRequest&, ServiceResponse&)>;
    using Logger = std::function<void(const ServiceRequest&, int status)>;

    ServiceHttpServer(ServerLimits limits, Admit admit, Handler handler, Logger logger);
    ~ServiceHttpServer();
    ServiceHttpServer(const ServiceHttpServer&) = delete;
    ServiceHttpServer& operator=(const ServiceHttpServer&) = delete;

    // Binds without taking over a port another program listens on. Port 0
    // picks a free one. Returns the port, or -1 with `error` set.
    int bind(const std::string& host, int port, std::string& error);
    // Serves until stop().
    void run();
    void stop();

private:
    struct Connection;
    struct Job {
        int fd = -1;
        ServiceRequest request;
        std::optional<ServiceResponse> answer;  // set: send this, skip the handler
    };

    void acceptAll();
    void readFrom(Connection& connection);
    bool parseHead(Connection& connection);  // false: the connection was handed on or closed
    bool takeBody(Connection& connection);
    // Hands the request on to the workers, with the answer when it is
    // decided already; the connection leaves the reading set. False.
    bool handOn(Connection& connection, std::optional<ServiceResponse> answer);
    void dispatch(int fd, ServiceRequest request, std::optional<ServiceResponse> answer);
    void closeConnection(int fd);
    void expireConnections();
    void workerLoop();
    // Writes what the socket takes now; true when the whole answer went.
    bool writeAnswer(int fd, const ServiceRequest& request, const ServiceResponse& response, std::string& rest);
    void takeHandedBack();
    void writeTo(int fd);
    void finishWriting(int fd);

    struct Writing {
        std::string bytes;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point lastProgress;
    };

    const ServerLimits limits_;
    const Admit admit_;
    const Handler handler_;
    const Logger logger_;

    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> openConnections_{0};
    std::map<int, std::unique_ptr<Connection>> reading_;  // IO thread only
    std::map<int, Writing> writing_;                       // IO thread only
    std::mutex handedBackMutex_;
    std::vector<std::pair<int, std::string>> handedBack_;  // answers the workers could not finish

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    std::vector<std::thread> workers_;
};

}  // namespace kivo::service
