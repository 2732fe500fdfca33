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
// stalled or refused or dropped connection, a failed TLS check, a refused
// redirect. `code` is the transport library's code (-1 for the client's own
// refusals), `description` a plain English line for the log.
struct HttpError {
    int code = 0;
    QString description;
};

// Whether a transfer follows redirects.
// - Refuse: the redirect answer is handed back as it came (status 3xx).
// - SameOrigin: followed while the new address has the request's scheme, host
//   and port, headers and all; a redirect anywhere else ends the transfer with
//   an error and a log line, so a secret header never reaches another origin.
//   For requests that carry a secret header.
// - Follow: followed wherever it leads; for requests without secrets.
enum class Redirects { Refuse, SameOrigin, Follow };

// Whether the answer may arrive compressed. Offered: the request accepts zstd
// and gzip and the body is decoded as it arrives, so what the completion (or
// the body file) gets is the body the server compressed, byte for byte.
enum class Compression { None, Offered };

// Whether a download into a body file that breaks or stalls part-way goes on
// where it stopped. FromBreak: when the first answer was a 200 with a
// validator (a strong ETag for an uncompressed answer, else its
// Last-Modified), the rest is asked for with "Range: bytes=N-" and
// "If-Range: <validator>", uncompressed, a few times at most; a 206 that
// continues at byte N is appended, a 200 (the file changed) starts the file
// again, anything else ends the transfer with an error.
enum class Resume { Never, FromBreak };

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Redirects redirects = Redirects::Refuse;
    // Per-request time-outs; unset means the client's settings.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> stallTimeout;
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
    // When set, asked with the body's bytes so far each time another
    // kBodyGuardStep of it has arrived (a download that checks the disk while
    // it fills it). A non-empty answer ends the transfer with it as the
    // error, and nothing of the body is kept.
    std::function<QString(qint64 bodyBytes)> bodyGuard;
    static constexpr qint64 kBodyGuardStep = qint64(1) << 20;
    Compression compression = Compression::None;
    Resume resume = Resume::Never;
};

struct HttpResponse {
    // Set when the transfer failed at the transport level; status and body are
    // then meaningless.
    std::optional<HttpError> error;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;  // empty when the request named a bodyFile
    // How often a body-file download was resumed after a break.
    int resumes = 0;

    // A 2xx answer that arrived whole.
    bool isSuccess() const { return !error && status >= 200 && status < 300; }
};

// The HTTP(S) client: every transfer runs on one worker thread, several side
// by side. send() returns at once; the completion runs later on the worker
// thread, exactly once per request, also for a request that could not even
// start -- unless the client shuts down first, which drops it. HTTPS peers and
// host names are always verified, only http and https are spoken, and nothing
// is ever retried.
//
// Ownership: whoever transfers is handed a client by its owner, whose
// lifetime ends before the application object's: the kiosk's
// KioskApplication (which hands it on through KioskServices), a test's
// fixture, a tool's main. The owner calls shutdown() -- or simply destroys
// it -- after the threads that send requests have stopped. The worker, and
// libcurl with it (CurlLibrary), is started on the first send(); when libcurl
// cannot be loaded, every request's completion gets the loader's reason as
// its error. Completions must not block for long, since they hold up the
// other transfers.
//
// Threads: send(), the settings and pendingTransfers() from any thread;
// completions run on the worker thread, so UI work goes through runOnMain().
class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // The default time-outs of every request: the connection must be made
    // within `connectTimeout`; a transfer that receives (or sends) nothing for
    // `stallTimeout` has stalled and ends; `transferTimeout` caps a whole
    // transfer and lies far above any real download, so a slow download that
    // keeps moving always finishes.
    struct Settings {
        std::chrono::milliseconds connectTimeout{30000};
        std::chrono::milliseconds stallTimeout{30000};
        std::chrono::milliseconds transferTimeout{std::chrono::hours(4)};
        // The shop's CA certificates, trusted beside the system's store
        // (TlsTrust::extraCaFile of the configuration); empty: none.
        QString extraCaFile;
    };

    HttpClient();
    // Shuts down (see shutdown()).
    ~HttpClient();

    void send(HttpRequest request, Completion completion);

    // Ends the client in order: takes no more requests (later ones are dropped
    // with a log line), cancels the transfers still running, waits for a
    // completion that is running to return, joins the worker and drops the
    // completions that had not run. Idempotent; not called from a completion.
    void shutdown();
    bool isShutDown() const;

    Settings settings() const;
    void setSettings(const Settings& settings);

    // The number of transfers handed to send() whose completion has not run
    // yet (dropped ones no longer count).
    int pendingTransfers() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace kivo
