#pragma once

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
};

struct HttpResponse {
    // Set when the transfer failed at the transport level; status and body are
    // then meaningless.
    std::optional<HttpError> error;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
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
//
// Threads: send(), settings and pendingTransfers() from any thread;
// completions run on the worker thread, so UI work goes through runOnMain().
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
