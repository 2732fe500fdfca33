#pragma once

#include "platform/core/AtomicFile.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kivo {

// A transfer that did not produce an answer: no connection, a time-out, a
// refused or dropped connection, a failed TLS check. `code` is the transport
// library's code, `description` a plain English line for the log.
struct HttpError {
    int code = 0;
    QString description;
};

// Whether a transfer follows redirects. Requests that carry a secret header
// refuse them, since the header would travel to whatever host the redirect
// names; the answer is then handed back as it came (status 3xx).
enum class Redirects { Refuse, Follow };

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Redirects redirects = Redirects::Refuse;
    // Per-request time-outs; unset means the client's settings.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> transferTimeout;
    // When set, the answer's body streams into this file instead of
    // HttpResponse::body, never whole into memory. The file is published
    // through an AtomicFileWriter only when the transfer completed and every
    // write succeeded; otherwise the completion gets an error and the file
    // stays as it was.
    QString bodyFile;
    FileAccess bodyFileAccess = FileAccess::Shared;
    // When set, an answer with a longer body (announced or received) ends the
    // transfer with an error and nothing of it is kept.
    std::optional<qint64> maxBodyBytes;
};

struct HttpResponse {
    // Set when the transfer failed at the transport level; status and body are
    // then meaningless.
    std::optional<HttpError> error;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;  // empty when the request named a bodyFile
};

// The shared HTTP(S) client: every transfer runs on one worker thread, several
// side by side. send() returns at once; the completion runs later on the
// worker thread, exactly once per request, also for a request that could not
// even start. HTTPS peers and host names are always verified, only http and
// https are spoken, and nothing is ever retried.
//
// Ownership: shared() lives for the whole process. The worker is started on
// the first send(). Completions must not block for long, since they hold up
// the other transfers.
class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // The default time-outs of every request.
    struct Settings {
        std::chrono::milliseconds connectTimeout{30000};
        std::chrono::milliseconds transferTimeout{60000};
    };

    static HttpClient& shared();

    void send(HttpRequest request, Completion completion);

    Settings settings() const;
    void setSettings(const Settings& settings);

    // The number of transfers handed to send() whose completion has not run yet.
    int pendingTransfers() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

private:
    HttpClient();
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace kivo
