#pragma once

#include "tools/service/ServiceMessages.h"

#include <cstddef>
#include <string>

namespace kivo::service {

// The bytes of the service's answers, and their writing to a client's
// non-blocking socket. Every answer closes its connection.

// The whole answer to `request`: status line, headers and body (no body for
// HEAD, nor for an answer that drops after its head).
std::string answerBytes(const ServiceRequest& request, const ServiceResponse& response);
// A plain-text answer's bytes, for refusals made before any request is whole.
std::string plainAnswer(int status, const std::string& text);

enum class Sent {
    Whole,       // every byte went
    WouldBlock,  // the client has not taken the rest yet
    Gone,        // the client has gone
};
// Sends `bytes` from `sent` on, as far as the socket takes them now, and
// moves `sent` past what went.
Sent sendWithoutWaiting(int fd, const std::string& bytes, std::size_t& sent);
// Writes what the socket takes now, once, without waiting: for short
// refusals on the reading thread, which must never block on one client.
void writeWithoutWaiting(int fd, const std::string& bytes);
// After a whole answer: ends the sending side and lets the client read the
// answer before the close.
void lingerBeforeClose(int fd, const ServiceRequest& request);

}  // namespace kivo::service
