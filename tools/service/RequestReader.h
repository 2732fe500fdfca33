#pragma once

#include "tools/service/ServiceMessages.h"

#include <cstddef>
#include <string>

namespace kivo::service {

// Reads one HTTP/1.1 request from the bytes of its connection as they arrive:
// first the head (the request line and the header fields), then the body,
// whole by Content-Length or decoded from chunks. It does no I/O: the server
// appends what its socket gave and acts on what the reader says. A malformed
// request is refused with the plain-text answer it gets (400, or 501 for a
// transfer encoding other than chunked, or 413 for chunks beyond the bound).
//
// Threads: one thread at a time (the server's reading thread).
class RequestReader {
public:
    enum class Progress {
        More,          // not whole yet: append more bytes and ask again
        Done,          // the head (or the body) is whole
        Refused,       // malformed: refusal() is the answer
        HeadTooLarge,  // the head runs past its bound
    };

    void append(const char* data, std::size_t size) { buffer_.append(data, size); }

    // Looks for the end of the head and, once it is there, parses it. Done:
    // request() has its method, target, path and headers, and what follows is
    // known (isChunked(), announcedLength()).
    Progress readHead(std::size_t maxHeaderBytes);
    // Moves the bytes received into the body. Done: the body is whole.
    // Refused: the body read so far is dropped.
    Progress readBody(std::size_t maxBodyBytes);

    ServiceRequest& request() { return request_; }
    const ServiceResponse& refusal() const { return refusal_; }
    bool isChunked() const { return chunked_; }
    // The body's Content-Length; 0 when none was given.
    std::size_t announcedLength() const { return contentLength_; }
    // Whether the client waits for "100 Continue" before it sends a body.
    bool expectsContinue() const;

private:
    // Where the incremental decoding of a chunked body stands.
    enum class Chunk { Size, Data, DataEnd, Trailer };

    Progress refuse(int status, const std::string& text);
    Progress readChunks(std::size_t maxBodyBytes);

    std::string buffer_;       // bytes received and not yet consumed
    std::size_t scanned_ = 0;  // how far the head's end has been looked for
    ServiceRequest request_;
    ServiceResponse refusal_;
    bool chunked_ = false;
    std::size_t contentLength_ = 0;
    Chunk chunk_ = Chunk::Size;
    std::size_t chunkLeft_ = 0;
};

}  // namespace kivo::service
