/*
 * Turns the bytes of one connection into a request, step by step, however the bytes are split on
 * arrival. The caller appends bytes and calls readHead() until it is done, then readBody() in the
 * same way; the head must come first, because it sets chunked_ and contentLength_ and removes
 * itself from buffer_. What a call cannot use yet stays in buffer_, and the members remember the
 * position, so the next call resumes there.
 */
#include "tools/service/RequestReader.h"

#include <algorithm>
#include <optional>

namespace kivo::service {

namespace {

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

// Decodes in one pass, so "%2541" becomes "%41" and is not decoded again. A percent sign without
// two hex digits after it, as in "%4g" or a final "%4", is kept as it stands.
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
    // Eighteen digits give at most 999999999999999999, which fits a 64-bit size_t, so the loop
    // below needs no overflow test.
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

}  // namespace

RequestReader::Progress RequestReader::refuse(int status, const std::string& text)
{
    refusal_ = plainTextResponse(status, text);
    return Progress::Refused;
}

bool RequestReader::expectsContinue() const
{
    return lowerCase(request_.header("expect")) == "100-continue" && (chunked_ || contentLength_ > 0);
}

RequestReader::Progress RequestReader::readHead(std::size_t maxHeaderBytes)
{
    // The blank line may be split between two appends, so the search steps back three bytes. If
    // 100 bytes were scanned and the last three were "\r\n\r", starting at 97 still finds the end
    // when the final "\n" arrives.
    const std::size_t from = scanned_ >= 3 ? scanned_ - 3 : 0;
    const std::size_t end = buffer_.find("\r\n\r\n", from);
    if (end == std::string::npos) {
        scanned_ = buffer_.size();
        return buffer_.size() > maxHeaderBytes ? Progress::HeadTooLarge : Progress::More;
    }
    // A head that arrives whole in one append never meets the size test above, so its length is
    // checked here too.
    if (end > maxHeaderBytes) {
        return Progress::HeadTooLarge;
    }
    const std::string head = buffer_.substr(0, end);
    buffer_.erase(0, end + 4);

    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    // The target lies between the first and the last space, so a target may itself contain spaces.
    // A line with a single space has no version and is refused; "?" then stands in for the method.
    if (firstSpace == std::string::npos || lastSpace == firstSpace ||
        requestLine.compare(lastSpace + 1, 7, "HTTP/1.") != 0) {
        request_.method = "?";
        return refuse(400, "the request line is not HTTP/1.x");
    }
    request_.method = requestLine.substr(0, firstSpace);
    request_.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    // The query is cut off before decoding, so an encoded question mark stays in the path:
    // "/md/a%3Fb?x=1" gives "/md/a?b".
    request_.path = percentDecoded(request_.target.substr(0, request_.target.find('?')));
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
        auto [it, inserted] = request_.headers.emplace(name, value);
        if (!inserted) {
            // Other repeated fields are joined into a comma-separated list, but two body lengths
            // could disagree on where the body ends, so even equal ones are refused.
            if (name == "content-length" || name == "transfer-encoding") {
                return refuse(400, "the body's length is given more than once");
            }
            it->second += ", " + value;
        }
    }

    const bool hasLength = request_.hasHeader("content-length");
    const bool hasEncoding = request_.hasHeader("transfer-encoding");
    if (hasLength && hasEncoding) {
        return refuse(400, "a request has either Content-Length or Transfer-Encoding, not both");
    }
    if (hasEncoding) {
        if (lowerCase(request_.header("transfer-encoding")) != "chunked") {
            return refuse(501, "only the chunked transfer encoding is understood");
        }
        chunked_ = true;
    } else if (hasLength) {
        const auto length = parseLength(request_.header("content-length"));
        if (!length) {
            return refuse(400, "Content-Length is not a number");
        }
        contentLength_ = *length;
    }
    return Progress::Done;
}

RequestReader::Progress RequestReader::readBody(std::size_t maxBodyBytes)
{
    if (chunked_) {
        return readChunks(maxBodyBytes);
    }
    const std::size_t wanted = contentLength_ - request_.body.size();
    // Takes no more than the body still lacks. With a Content-Length of 10, 4 bytes in the body
    // and 8 in the buffer, 6 are moved and 2 stay behind.
    const std::size_t take = std::min(wanted, buffer_.size());
    request_.body.append(buffer_, 0, take);
    buffer_.erase(0, take);
    return request_.body.size() < contentLength_ ? Progress::More : Progress::Done;
}

// Runs through the states for as long as the buffer allows. "4\r\nkivo\r\n0\r\n\r\n" goes from
// Size (4) to Data, DataEnd and Size again; the 0 leads to Trailer, whose empty line ends the
// body. Each break means that more bytes are needed.
RequestReader::Progress RequestReader::readChunks(std::size_t maxBodyBytes)
{
    auto refuseBody = [&](int status, const std::string& text) {
        request_.body.clear();
        return refuse(status, text);
    };
    std::string& in = buffer_;
    std::size_t at = 0;
    for (;;) {
        if (chunk_ == Chunk::Size || chunk_ == Chunk::Trailer) {
            const std::size_t lineEnd = in.find("\r\n", at);
            if (lineEnd == std::string::npos) {
                if (in.size() - at > 1024) {
                    return refuseBody(400, "a chunk line is too long");
                }
                break;
            }
            const std::string line = in.substr(at, lineEnd - at);
            at = lineEnd + 2;
            if (chunk_ == Chunk::Trailer) {
                if (line.empty()) {
                    in.clear();
                    return Progress::Done;
                }
                continue;  // trailer fields are not used
            }
            const std::string digits = trimmed(line.substr(0, line.find(';')));
            std::size_t size = 0;
            // Fifteen hex digits stay below 2 to the power of 60, so neither the value nor its sum
            // with the body's size can wrap round in 64 bits before the bound is tested.
            if (digits.empty() || digits.size() > 15) {
                return refuseBody(400, "a chunk size is not a hexadecimal number");
            }
            for (char c : digits) {
                const int value = hexValue(c);
                if (value < 0) {
                    return refuseBody(400, "a chunk size is not a hexadecimal number");
                }
                size = size * 16 + static_cast<std::size_t>(value);
            }
            if (size > maxBodyBytes || request_.body.size() + size > maxBodyBytes) {
                return refuseBody(413, "the body is larger than " + std::to_string(maxBodyBytes) + " bytes");
            }
            chunkLeft_ = size;
            chunk_ = size == 0 ? Chunk::Trailer : Chunk::Data;
        } else if (chunk_ == Chunk::Data) {
            const std::size_t take = std::min(chunkLeft_, in.size() - at);
            request_.body.append(in, at, take);
            at += take;
            chunkLeft_ -= take;
            if (chunkLeft_ > 0) {
                break;
            }
            chunk_ = Chunk::DataEnd;
        } else {
            if (in.size() - at < 2) {
                break;
            }
            if (in.compare(at, 2, "\r\n") != 0) {
                return refuseBody(400, "a chunk does not end with CRLF");
            }
            at += 2;
            chunk_ = Chunk::Size;
        }
    }
    // Consumed bytes are dropped once per call; chunk_ and chunkLeft_ keep the place for the next
    // one.
    in.erase(0, at);
    return Progress::More;
}

}  // namespace kivo::service
