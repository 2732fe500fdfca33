/*
 * Accepts HTTP connections on one epoll loop, collects their requests without blocking, and lets a
 * pool of threads work out and send the answers. A socket has one holder at a time: reading_ while
 * its request arrives, then jobs_ or a worker, and, if the client takes the answer slowly,
 * handedBack_ and then writing_. While serving, the holder that closes a socket also lowers
 * openConnections_, which acceptAll() raised. The two maps need no lock because only the loop's
 * thread uses them; jobs_ and handedBack_ cross threads under their mutexes. bind() must succeed
 * before run().
 */
#include "tools/service/ServiceHttpServer.h"

#include "tools/service/RequestReader.h"
#include "tools/service/ServiceAnswers.h"
#include "util/SystemError.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kivo::service {

namespace {

using Clock = std::chrono::steady_clock;

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

// A connection whose request is still arriving.
struct ServiceHttpServer::Connection {
    enum class Phase { Head, Body };

    int fd = -1;
    Phase phase = Phase::Head;
    Clock::time_point deadline;
    RequestReader reader;
};

// admit runs on the reading thread, so every connection waits for it; handler and logger run on
// the workers, several at once. Only the logger may be empty, as the other two are called without
// a test.
ServiceHttpServer::ServiceHttpServer(ServerLimits limits, Admit admit, Handler handler, Logger logger)
    : limits_(limits), admit_(std::move(admit)), handler_(std::move(handler)), logger_(std::move(logger))
{
}

// run() must have returned before this, since it uses the same members. The three descriptors
// below stay open until here because stop() may still write to wakeFd_ after the loop has ended.
ServiceHttpServer::~ServiceHttpServer()
{
    stop();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    for (auto& [fd, connection] : reading_) {
        ::close(fd);
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    if (epollFd_ >= 0) ::close(epollFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

int ServiceHttpServer::bind(const std::string& host, int port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    int lastErrno = 0;
    // Takes the first resolved address that can be listened on; a failed one sets fd back to -1,
    // which keeps the loop going.
    for (addrinfo* address = found; address != nullptr && fd < 0; address = address->ai_next) {
        fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            continue;
        }
        // SO_REUSEADDR only lets a restarted service bind over connections
        // still closing; it never shares a port that someone listens on (that
        // would be SO_REUSEPORT, which is deliberately not set).
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (::bind(fd, address->ai_addr, address->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            lastErrno = errno;
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        if (lastErrno == EADDRINUSE) {
            error = "port " + service + " on " + host +
                    " is already in use (is another kivo-service running?); choose another with --port";
        } else {
            error = "cannot listen on " + host + ":" + service + ": " + systemErrorText(lastErrno).toStdString();
        }
        return -1;
    }
    // With port 0 the system has just chosen the port, so the real one is asked from the socket.
    sockaddr_storage bound{};
    socklen_t length = sizeof(bound);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                      : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    // acceptAll() accepts until nothing is left, so on a blocking socket its last call would hold
    // up the reading thread.
    setNonBlocking(fd);
    listenFd_ = fd;
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listenFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event);
    event.data.fd = wakeFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &event);
    return boundPort;
}

void ServiceHttpServer::run()
{
    if (listenFd_ < 0) {
        return;
    }
    for (int i = 0; i < std::max(1, limits_.workers); ++i) {
        workers_.emplace_back([this] { workerLoop(); });
    }
    auto nextExpiry = Clock::now();
    epoll_event events[64];
    while (!stopping_) {
        // The 100 ms time-out lets the loop reach the expiry check even when no socket stirs.
        // Events are level-triggered, so sockets beyond the 64 slots are reported by a later call.
        const int count = ::epoll_wait(epollFd_, events, 64, 100);
        for (int i = 0; i < count && !stopping_; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd_) {
                acceptAll();
            } else if (fd == wakeFd_) {
                takeHandedBack();
            } else if (writing_.count(fd) != 0) {
                writeTo(fd);
            } else {
                const auto it = reading_.find(fd);
                if (it != reading_.end()) {
                    readFrom(*it->second);
                }
            }
        }
        // Each check walks both maps, so under load it is held to one in 50 ms; on an idle server
        // a time-out may strike about 100 ms late.
        if (Clock::now() >= nextExpiry) {
            expireConnections();
            nextExpiry = Clock::now() + std::chrono::milliseconds(50);
        }
    }
    {
        std::lock_guard lock(jobsMutex_);
        jobsReady_.notify_all();
    }
    // Workers empty jobs_ before they return, so requests already handed on are still answered.
    // Once they are joined, none can add to handedBack_ or use a socket during the clean-up below.
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    // Collects answers handed back just before the stop, so that the loop over writing_ closes
    // their sockets too; their remaining bytes are not sent.
    takeHandedBack();
    for (auto& [fd, connection] : reading_) {
        ::close(fd);
    }
    reading_.clear();
    for (auto& [fd, writing] : writing_) {
        ::close(fd);
    }
    writing_.clear();
}

void ServiceHttpServer::takeHandedBack()
{
    // The counter is reset before the list is taken. A worker adds its answer first and signals
    // second, so one that comes after the swap wakes the loop again; with the reset after the
    // swap, its signal could be wiped and its answer left waiting.
    std::uint64_t count = 0;
    (void)!::read(wakeFd_, &count, sizeof(count));
    std::vector<std::pair<int, std::string>> taken;
    {
        std::lock_guard lock(handedBackMutex_);
        taken.swap(handedBack_);
    }
    for (auto& [fd, bytes] : taken) {
        Writing& writing = writing_[fd];
        writing.bytes = std::move(bytes);
        writing.lastProgress = Clock::now();
        epoll_event event{};
        event.events = EPOLLOUT;
        event.data.fd = fd;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
    }
}

// Called when epoll reports the socket ready. Only progress of sent renews lastProgress, so a
// wake-up that sends nothing does not put off the write time-out.
void ServiceHttpServer::writeTo(int fd)
{
    Writing& writing = writing_.at(fd);
    const std::size_t before = writing.sent;
    const Sent result = sendWithoutWaiting(fd, writing.bytes, writing.sent);
    if (writing.sent != before) {
        writing.lastProgress = Clock::now();
    }
    if (result == Sent::WouldBlock) {
        return;  // the client has not taken the last part yet
    }
    finishWriting(fd);  // all of it went, or the client has gone
}

// Ends an answer whether it was sent, stalled or left by its client. The map entry dies here, and
// with it the reference that writeTo() holds.
void ServiceHttpServer::finishWriting(int fd)
{
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    writing_.erase(fd);
    --openConnections_;
}

void ServiceHttpServer::stop()
{
    stopping_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof(one));
    }
    // Taking the mutex after setting stopping_ closes a gap: a worker that has just found the flag
    // false holds the lock until it sleeps, so the notification cannot fall between its test and
    // its wait.
    std::lock_guard lock(jobsMutex_);
    jobsReady_.notify_all();
}

void ServiceHttpServer::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // EAGAIN: none left; anything else: try again at the next wake-up
        }
        // The count covers sockets being read, queued, answered and written. With a limit of 1024
        // and 1024 open, the next one gets its 503 and is closed without being counted.
        if (openConnections_.load() >= limits_.maxConnections) {
            writeWithoutWaiting(fd, plainAnswer(503, "too many connections; try again later"));
            ::close(fd);
            continue;
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        ++openConnections_;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->deadline = Clock::now() + limits_.headerTimeout;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = fd;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
        reading_.emplace(fd, std::move(connection));
    }
}

// Reads until the socket is empty or the connection has left reading_. In the second case
// parseHead() or takeBody() returns false and connection is already destroyed, so nothing may
// follow but the return.
void ServiceHttpServer::readFrom(Connection& connection)
{
    const int fd = connection.fd;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
        if (got == 0) {
            closeConnection(fd);  // the client went away before its request was whole
            return;
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            }
            if (errno == EINTR) {
                continue;
            }
            closeConnection(fd);
            return;
        }
        connection.reader.append(chunk, static_cast<std::size_t>(got));
        if (connection.phase == Connection::Phase::Head && !parseHead(connection)) {
            return;
        }
        // Tested in the same pass because parseHead() may just have changed the phase: body bytes
        // may have come along with the head, and a request without a body has no more to come.
        if (connection.phase == Connection::Phase::Body && !takeBody(connection)) {
            return;
        }
    }
}

// Once the head is whole, decides what happens to the body. False when the
// connection has left the reading set.
bool ServiceHttpServer::parseHead(Connection& connection)
{
    RequestReader& reader = connection.reader;
    switch (reader.readHead(limits_.maxHeaderBytes)) {
    case RequestReader::Progress::More:
        return true;
    case RequestReader::Progress::HeadTooLarge:
        writeWithoutWaiting(connection.fd, plainAnswer(431, "the request head is too large"));
        closeConnection(connection.fd);
        return false;
    case RequestReader::Progress::Refused:
        // Refusals go through a worker, so that they are logged and written
        // like every other answer.
        return handOn(connection, reader.refusal());
    case RequestReader::Progress::Done:
        break;
    }
    // The head alone decides whether the body is wanted: a request that will
    // be refused is answered before a byte of its body is read.
    if (std::optional<ServiceResponse> answer = admit_(reader.request())) {
        return handOn(connection, std::move(answer));
    }
    // A body of exactly maxBodyBytes passes, one byte more is refused. This stands before the 100
    // Continue, so a client waiting for leave is not told to send a body that will be turned down.
    if (reader.announcedLength() > limits_.maxBodyBytes) {
        return handOn(connection, plainTextResponse(413, "the body is larger than " +
                                                             std::to_string(limits_.maxBodyBytes) + " bytes"));
    }
    if (reader.expectsContinue()) {
        writeWithoutWaiting(connection.fd, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    connection.phase = Connection::Phase::Body;
    // Set once and not renewed by arriving bytes. With the defaults, a head complete after 3 s
    // gives the body until 63 s after the accept.
    connection.deadline = Clock::now() + limits_.bodyTimeout;
    return true;
}

// Moves received bytes into the body; once it is whole, hands the request
// on. False when the connection has left the reading set.
bool ServiceHttpServer::takeBody(Connection& connection)
{
    switch (connection.reader.readBody(limits_.maxBodyBytes)) {
    case RequestReader::Progress::More:
        return true;
    case RequestReader::Progress::Done:
        return handOn(connection, std::nullopt);
    default:  // Refused: a malformed chunk or a body beyond the bound
        return handOn(connection, connection.reader.refusal());
    }
}

bool ServiceHttpServer::handOn(Connection& connection, std::optional<ServiceResponse> answer)
{
    // Copied because connection is gone by the end. The socket leaves epoll before dispatch(),
    // since a worker may close it or hand it back as soon as the job is queued.
    const int fd = connection.fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    dispatch(fd, std::move(connection.reader.request()), std::move(answer));
    reading_.erase(fd);  // `connection` dies here; its request was moved out first
    return false;
}

void ServiceHttpServer::dispatch(int fd, ServiceRequest request, std::optional<ServiceResponse> answer)
{
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(Job{fd, std::move(request), std::move(answer)});
    }
    jobsReady_.notify_one();
}

void ServiceHttpServer::closeConnection(int fd)
{
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    reading_.erase(fd);
    ::close(fd);
    --openConnections_;
}

void ServiceHttpServer::expireConnections()
{
    const auto now = Clock::now();
    // Collected first, because closing a connection erases it from the map being walked.
    std::vector<int> expired;
    for (const auto& [fd, connection] : reading_) {
        if (now >= connection->deadline) {
            expired.push_back(fd);
        }
    }
    for (int fd : expired) {
        writeWithoutWaiting(fd, plainAnswer(408, "the request did not arrive in time"));
        closeConnection(fd);
    }
    // A client that takes nothing of its answer for the write time-out loses it.
    std::vector<int> stalled;
    for (const auto& [fd, writing] : writing_) {
        // Measures silence, not total time: with 60 s, a client that takes a little every 50 s
        // keeps its answer, however long it lasts.
        if (now - writing.lastProgress >= limits_.writeTimeout) {
            stalled.push_back(fd);
        }
    }
    for (int fd : stalled) {
        finishWriting(fd);
    }
}

void ServiceHttpServer::workerLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            // Wakes for a job or for the stop. When both hold, the job wins: with three jobs
            // queued at stop(), all three are answered before the workers return.
            jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;  // stopping, and nothing left to answer
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        ServiceResponse response;
        if (job.answer) {
            response = std::move(*job.answer);
        } else {
            handler_(job.request, response);
        }
        std::string rest;
        // True leaves the socket with this worker, which closes it. False passes it to the reading
        // thread, and after the hand-back it must not be touched here; the logger needs only the
        // request and the status.
        if (writeAnswer(job.fd, job.request, response, rest)) {
            ::close(job.fd);
            --openConnections_;
        } else {
            // The reading thread writes the rest as the client takes it.
            {
                std::lock_guard lock(handedBackMutex_);
                handedBack_.emplace_back(job.fd, std::move(rest));
            }
            const std::uint64_t one = 1;
            (void)!::write(wakeFd_, &one, sizeof(one));
        }
        if (logger_) {
            logger_(job.request, response.status);
        }
    }
}

bool ServiceHttpServer::writeAnswer(int fd, const ServiceRequest& request, const ServiceResponse& response,
                                    std::string& rest)
{
    const std::string bytes = answerBytes(request, response);
    std::size_t sent = 0;
    const Sent result = sendWithoutWaiting(fd, bytes, sent);
    if (result == Sent::WouldBlock && !stopping_) {
        // Only the unsent tail is kept, so Writing::sent starts again from 0: of 300000 bytes with
        // 200000 taken, rest holds the last 100000.
        rest = bytes.substr(sent);
        return false;
    }
    if (result == Sent::Whole) {
        lingerBeforeClose(fd, request);
    }
    return true;  // whole, or the client has gone, or the service stops: nothing more to send
}

}  // namespace kivo::service
