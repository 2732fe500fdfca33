#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kivo::service {

// One request as the service's routes see it. Header names are lower-case.
struct ServiceRequest {
    std::string method;
    std::string target;  // as sent on the request line
    std::string path;    // the target before '?', percent-decoded
    std::map<std::string, std::string> headers;
    std::string body;    // empty until the body has been read

    std::string header(const std::string& lowerName) const
    {
        const auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
    bool hasHeader(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
    // The target after '?', still percent-encoded; empty without one.
    std::string query() const
    {
        const std::size_t mark = target.find('?');
        return mark == std::string::npos ? std::string() : target.substr(mark + 1);
    }
};

struct ServiceResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    // Further header fields of the answer, our own fixed names and values.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sends the status line and headers (announcing the body) and then ends
    // the connection without any of the body: the "drop" fault.
    bool dropAfterHead = false;
    // Sends the head announcing the whole body, then only this many bytes of
    // the body, and ends the connection: the "cut" fault.
    std::optional<std::size_t> cutAfter;
    // Seconds after which a client may try again (a Retry-After header),
    // for a 503; none when 0.
    int retryAfterSeconds = 0;
};

// A plain-text answer: `text` and a line end.
inline ServiceResponse plainTextResponse(int status, const std::string& text)
{
    ServiceResponse response;
    response.status = status;
    response.body = text + "\n";
    return response;
}

}  // namespace kivo::service
