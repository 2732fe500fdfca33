#include "tools/service/ServiceHttpServer.h"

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
#include <cstring>

namespace kivo::service {

namespace {

using Clock = std::chrono::steady_clock;

const char* reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Parses digits only; none on anything else or on overflow.
std::optional<std::size_t> parseLength(const std::string& text)
{
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::string plainAnswer(int status, const std::string& text)
{
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
                      "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                      std::to_string(text.size() + 1) + "\r\nConnection: close\r\n\r\n" + text + "\n";
    return out;
}

// Writes what the socket takes now, without waiting: for short refusals on the
// reading thread, which must never block on one client.
void writeWithoutWaiting(int fd, const std::string& bytes)
{
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

// A connection whose request is still arriving.
struct ServiceHttpServer::Connection {
    enum class Phase { Head, Body };
    // Where the incremental decoding of a chunked body stands.
    enum class Chunk { Size, Data, DataEnd, Trailer };

    int fd = -1;
    Phase phase = Phase::Head;
    Clock::time_point deadline;
    std::string buffer;       // bytes received and not yet consumed
    std::size_t scanned = 0;  // how far the head's end has been looked for
    ServiceRequest request;
    bool chunked = false;
    std::size_t contentLength = 0;
    Chunk chunk = Chunk::Size;
    std::size_t chunkLeft = 0;
};

ServiceHttpServer::ServiceHttpServer(ServerLimits limits, Admit admit, Handler handler, Logger logger)
    : limits_(limits), admit_(std::move(admit)), handler_(std::move(handler)), logger_(std::move(logger))
{
}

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
            error = "cannot listen on " + host + ":" + service + ": " + std::strerror(lastErrno);
        }
        return -1;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof(bound);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                      : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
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
        if (Clock::now() >= nextExpiry) {
            expireConnections();
            nextExpiry = Clock::now() + std::chrono::milliseconds(50);
        }
    }
    {
        std::lock_guard lock(jobsMutex_);
        jobsReady_.notify_all();
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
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

void ServiceHttpServer::writeTo(int fd)
{
    Writing& writing = writing_.at(fd);
    while (writing.sent < writing.bytes.size()) {
        const ssize_t wrote = ::send(fd, writing.bytes.data() + writing.sent, writing.bytes.size() - writing.sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) {
            writing.sent += static_cast<std::size_t>(wrote);
            writing.lastProgress = Clock::now();
            continue;
        }
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // the client has not taken the last part yet
        }
        break;  // the client has gone
    }
    finishWriting(fd);
}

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
        connection.buffer.append(chunk, static_cast<std::size_t>(got));
        if (connection.phase == Connection::Phase::Head && !parseHead(connection)) {
            return;
        }
        if (connection.phase == Connection::Phase::Body && !takeBody(connection)) {
            return;
        }
    }
}

// Looks for the end of the head, and once found, parses it and decides what
// happens to the body. False when the connection has left the reading set.
bool ServiceHttpServer::parseHead(Connection& connection)
{
    const int fd = connection.fd;
    const std::size_t from = connection.scanned >= 3 ? connection.scanned - 3 : 0;
    const std::size_t end = connection.buffer.find("\r\n\r\n", from);
    if (end == std::string::npos) {
        connection.scanned = connection.buffer.size();
        if (connection.buffer.size() > limits_.maxHeaderBytes) {
            writeWithoutWaiting(fd, plainAnswer(431, "the request head is too large"));
            closeConnection(fd);
            return false;
        }
        return true;
    }
    if (end > limits_.maxHeaderBytes) {
        writeWithoutWaiting(fd, plainAnswer(431, "the request head is too large"));
        closeConnection(fd);
        return false;
    }
    const std::string head = connection.buffer.substr(0, end);
    connection.buffer.erase(0, end + 4);

    ServiceRequest& request = connection.request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    auto refuse = [&](int status, const std::string& text) {
        // Refusals go through a worker, so that they are logged and written
        // like every other answer.
        ServiceResponse answer;
        answer.status = status;
        answer.body = text + "\n";
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
        dispatch(fd, std::move(request), std::move(answer));
        reading_.erase(fd);  // `connection` dies here; `request` was moved out first
        return false;
    };
    if (firstSpace == std::string::npos || lastSpace == firstSpace ||
        requestLine.compare(lastSpace + 1, 7, "HTTP/1.") != 0) {
        request.method = "?";
        return refuse(400, "the request line is not HTTP/1.x");
    }
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    request.path = percentDecoded(request.target.substr(0, request.target.find('?')));
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            return refuse(400, "a header line has no name");
        }
        std::string name = lowerCase(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        auto [it, inserted] = request.headers.emplace(name, value);
        if (!inserted) {
            if (name == "content-length" || name == "transfer-encoding") {
                return refuse(400, "the body's length is given more than once");
            }
            it->second += ", " + value;
        }
    }

    const bool hasLength = request.hasHeader("content-length");
    const bool hasEncoding = request.hasHeader("transfer-encoding");
    if (hasLength && hasEncoding) {
        return refuse(400, "a request has either Content-Length or Transfer-Encoding, not both");
    }
    if (hasEncoding) {
        if (lowerCase(request.header("transfer-encoding")) != "chunked") {
            return refuse(501, "only the chunked transfer encoding is understood");
        }
        connection.chunked = true;
    } else if (hasLength) {
        const auto length = parseLength(request.header("content-length"));
        if (!length) {
            return refuse(400, "Content-Length is not a number");
        }
        connection.contentLength = *length;
    }

    // The head alone decides whether the body is wanted: a request that will
    // be refused is answered before a byte of its body is read.
    if (std::optional<ServiceResponse> answer = admit_(request)) {
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
        dispatch(fd, std::move(request), std::move(answer));
        reading_.erase(fd);
        return false;
    }
    if (connection.contentLength > limits_.maxBodyBytes) {
        return refuse(413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
    }
    if (lowerCase(request.header("expect")) == "100-continue" && (connection.chunked || connection.contentLength > 0)) {
        writeWithoutWaiting(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    connection.phase = Connection::Phase::Body;
    connection.deadline = Clock::now() + limits_.bodyTimeout;
    return true;
}

// Moves received bytes into the body; once it is whole, hands the request
// on. False when the connection has left the reading set.
bool ServiceHttpServer::takeBody(Connection& connection)
{
    const int fd = connection.fd;
    ServiceRequest& request = connection.request;
    auto handOn = [&] {
        reading_.erase(fd);  // `connection` dies here; `request` was moved out first
        return false;
    };
    if (!connection.chunked) {
        const std::size_t wanted = connection.contentLength - request.body.size();
        const std::size_t take = std::min(wanted, connection.buffer.size());
        request.body.append(connection.buffer, 0, take);
        connection.buffer.erase(0, take);
        if (request.body.size() < connection.contentLength) {
            return true;
        }
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
        dispatch(fd, std::move(request), std::nullopt);
        return handOn();
    }

    auto refuse = [&](int status, const std::string& text) {
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
        ServiceResponse answer;
        answer.status = status;
        answer.body = text + "\n";
        request.body.clear();
        dispatch(fd, std::move(request), std::move(answer));
        return handOn();
    };
    std::string& in = connection.buffer;
    std::size_t at = 0;
    for (;;) {
        if (connection.chunk == Connection::Chunk::Size || connection.chunk == Connection::Chunk::Trailer) {
            const std::size_t lineEnd = in.find("\r\n", at);
            if (lineEnd == std::string::npos) {
                if (in.size() - at > 1024) {
                    return refuse(400, "a chunk line is too long");
                }
                break;
            }
            const std::string line = in.substr(at, lineEnd - at);
            at = lineEnd + 2;
            if (connection.chunk == Connection::Chunk::Trailer) {
                if (line.empty()) {
                    in.clear();
                    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
                    dispatch(fd, std::move(request), std::nullopt);
                    return handOn();
                }
                continue;  // trailer fields are not used
            }
            const std::string digits = trimmed(line.substr(0, line.find(';')));
            std::size_t size = 0;
            if (digits.empty() || digits.size() > 15) {
                return refuse(400, "a chunk size is not a hexadecimal number");
            }
            for (char c : digits) {
                const int value = hexValue(c);
                if (value < 0) {
                    return refuse(400, "a chunk size is not a hexadecimal number");
                }
                size = size * 16 + static_cast<std::size_t>(value);
            }
            if (size > limits_.maxBodyBytes || request.body.size() + size > limits_.maxBodyBytes) {
                return refuse(413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
            }
            connection.chunkLeft = size;
            connection.chunk = size == 0 ? Connection::Chunk::Trailer : Connection::Chunk::Data;
        } else if (connection.chunk == Connection::Chunk::Data) {
            const std::size_t take = std::min(connection.chunkLeft, in.size() - at);
            request.body.append(in, at, take);
            at += take;
            connection.chunkLeft -= take;
            if (connection.chunkLeft > 0) {
                break;
            }
            connection.chunk = Connection::Chunk::DataEnd;
        } else {
            if (in.size() - at < 2) {
                break;
            }
            if (in.compare(at, 2, "\r\n") != 0) {
                return refuse(400, "a chunk does not end with CRLF");
            }
            at += 2;
            connection.chunk = Connection::Chunk::Size;
        }
    }
    in.erase(0, at);
    return true;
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
    std::string bytes = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    bytes += "Content-Type: " + response.contentType + "\r\n";
    bytes += "Content-Length: " + std::to_string(response.dropAfterHead ? 4096 : response.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    if (!response.dropAfterHead && request.method != "HEAD") {
        bytes += response.body;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !stopping_) {
            rest = bytes.substr(sent);
            return false;
        }
        return true;  // the client has gone, or the service stops: nothing more to send
    }
    // Lets the client read the whole answer before the close: a close with
    // unread request bytes pending would reset the connection and could
    // take the answer with it. A body refused unread is thrown away, a
    // little of it (at most 1 MiB, at most 200 ms), never kept.
    ::shutdown(fd, SHUT_WR);
    if (!request.body.empty() || request.method == "GET") {
        return true;
    }
    char drain[4096];
    std::size_t drained = 0;
    const auto drainUntil = Clock::now() + std::chrono::milliseconds(200);
    while (Clock::now() < drainUntil && drained < 1024 * 1024) {
        pollfd waitFor{fd, POLLIN, 0};
        if (::poll(&waitFor, 1, 50) <= 0) {
            break;
        }
        const ssize_t got = ::recv(fd, drain, sizeof(drain), 0);
        if (got <= 0) {
            break;
        }
        drained += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace kivo::service
