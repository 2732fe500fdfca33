/*
 * Turns a response into the bytes of an HTTP/1.1 answer and gets them out through a socket without
 * blocking on the send. Each final answer announces "Connection: close", so a connection carries
 * one request; lingerBeforeClose() belongs after the last byte is sent and before the descriptor
 * is closed, since it shuts down the sending side.
 */
#include "tools/service/ServiceAnswers.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace kivo::service {

namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

}  // namespace

std::string answerBytes(const ServiceRequest& request, const ServiceResponse& response)
{
    std::string bytes = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    bytes += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers) {
        bytes.append(name).append(": ").append(value).append("\r\n");
    }
    // The length is that of the full body even when less is sent. HEAD needs this, as it must
    // announce what GET would send, and the faults depend on it: a cut or dropped answer falls
    // short of its announced length, which the client can detect.
    bytes += "Content-Length: " + std::to_string(response.dropAfterHead ? 4096 : response.body.size()) + "\r\n";
    if (response.retryAfterSeconds > 0) {
        bytes += "Retry-After: " + std::to_string(response.retryAfterSeconds) + "\r\n";
    }
    bytes += "Connection: close\r\n\r\n";
    if (!response.dropAfterHead && request.method != "HEAD") {
        bytes += response.cutAfter ? response.body.substr(0, *response.cutAfter) : response.body;
    }
    return bytes;
}

std::string plainAnswer(int status, const std::string& text)
{
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
                      "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                      std::to_string(text.size() + 1) + "\r\nConnection: close\r\n\r\n" + text + "\n";
    return out;
}

// The caller keeps sent between calls. If the socket takes 600 of 1000 bytes, the result is
// WouldBlock with sent at 600, and a later call with the same bytes goes on from there.
// MSG_NOSIGNAL turns a write to a closed connection into an error, reported as Gone, instead of a
// SIGPIPE that could end the process.
Sent sendWithoutWaiting(int fd, const std::string& bytes, std::size_t& sent)
{
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Sent::WouldBlock;
        }
        return Sent::Gone;
    }
    return Sent::Whole;
}

// Makes a single attempt and ignores the result: whatever the socket does not take at once is
// lost, so this suits only short messages.
void writeWithoutWaiting(int fd, const std::string& bytes)
{
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void lingerBeforeClose(int fd, const ServiceRequest& request)
{
    // Lets the client read the whole answer before the close: a close with
    // unread request bytes pending would reset the connection and could
    // take the answer with it. A body refused unread is thrown away, a
    // little of it (at most 1 MiB, at most 200 ms), never kept.
    ::shutdown(fd, SHUT_WR);
    if (!request.body.empty() || request.method == "GET") {
        return;
    }
    char drain[4096];
    std::size_t drained = 0;
    const auto drainUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < drainUntil && drained < 1024 * 1024) {
        pollfd waitFor{fd, POLLIN, 0};
        // A client that stays quiet for 50 ms ends the drain early, so the full 200 ms are spent
        // only while bytes keep coming.
        if (::poll(&waitFor, 1, 50) <= 0) {
            break;
        }
        const ssize_t got = ::recv(fd, drain, sizeof(drain), 0);
        if (got <= 0) {
            break;
        }
        drained += static_cast<std::size_t>(got);
    }
}

}  // namespace kivo::service
