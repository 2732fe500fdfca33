#pragma once

#include "platform/core/CurlLibrary.h"
#include "platform/core/HttpClient.h"

#include <chrono>
#include <memory>
#include <optional>

class QUrl;

namespace kivo {

// One transfer of the HTTP client from its hand-over to its completion: the
// transport's handle set up for the request, the callbacks that collect the
// answer's headers and body (in memory, or in the request's body file), and
// the redirect rule applied hop by hop. HttpClient's worker drives it; nothing
// else uses it.
//
// Ownership: owns its easy handle, its header list and its body file writer.
// Threads: made on the sending thread, then used on the client's worker
// thread only.
struct HttpTransfer {
    HttpRequest request;
    HttpClient::Completion completion;
    HttpResponse response;
    // The library the handle comes from; set by prepare().
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The body's destination when the request names a file.
    std::unique_ptr<AtomicFileWriter> bodyFile;
    qint64 bodyBytes = 0;
    // The body's size at which the request's bodyGuard is asked next.
    qint64 nextGuardAt = HttpRequest::kBodyGuardStep;
    // Why the body callback ended the transfer; null when it did not.
    QString bodyRefusal;
    // The address of the current hop, kept alive for the transport library.
    QByteArray currentUrl;
    // The status line of the answer whose headers are arriving.
    int answerStatus = 0;
    bool answerHasLocation = false;
    int redirectsFollowed = 0;
    // The current answer's validators and coding, from its headers.
    QByteArray answerEtag;
    QByteArray answerLastModified;
    QByteArray answerEncoding;
    QByteArray answerContentRange;
    // Resuming (request.resume): what If-Range sends, from the first whole
    // answer; whether the current attempt asks for the rest.
    QByteArray validator;
    bool resuming = false;
    // Progress, for the stall check: the bytes moved so far and when the
    // count last grew.
    curl_off_t bytesMoved = 0;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    std::chrono::milliseconds stallTimeout{0};

    HttpTransfer() = default;
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Sets up the easy handle from `library` with the client's default
    // time-outs; the answer that the completion gets at once when the request
    // cannot start.
    std::optional<HttpResponse> prepare(const CurlLibrary& library, const HttpClient::Settings& defaults);
    // After a redirect answer that the request follows: either points the
    // transfer at the next address (true) or sets the error that ends it.
    bool nextHop();
    // At the end of an answer's headers: checks that a resumed answer
    // continues the file (or restarts it) and notes the first answer's
    // validator. False ends the transfer (bodyRefusal says why).
    bool headersEnded();
    // Sets the request's header fields, and `extra` after them.
    void setHeaders(const QList<QByteArray>& extra);
    // After the transport ended the attempt with `result`: when the request
    // may resume and there is something to resume, sets the easy handle up
    // for the rest (true).
    bool resumeAfterBreak(CURLcode result);
    // Sets the error of a transfer that the transport ended with `result`,
    // in the words that say best why it ended.
    void fail(CURLcode result);

    bool isRedirectStatus(int status) const
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    // True while the answer arriving is a redirect that this request follows;
    // its body is then not part of the result.
    bool followsCurrentAnswer() const
    {
        return request.redirects != Redirects::Refuse && isRedirectStatus(answerStatus) && answerHasLocation;
    }
};

// An answer that carries only a transport error.
HttpResponse failedResponse(int code, const QString& description);
// "scheme://host:port" with the scheme's default port filled in; what decides
// whether two addresses belong to the same origin.
QString originOf(const QUrl& url);

}  // namespace kivo
