/*
 * Carries one HTTP request through libcurl, from the handle's setup to the final response.
 * prepare() configures the easy handle and registers the callbacks; writeHeader() collects the
 * current answer's headers and, at their end, lets headersEnded() judge whether the body may
 * follow; writeBody() then stores the bytes in memory or in the body file. After a transfer has
 * ended, its driver calls resumeAfterBreak(), nextHop() or fail(), and the first two can set up
 * the same handle for another round. A refused body leaves its reason in bodyRefusal, which fail()
 * prefers to libcurl's text.
 */
#include "platform/core/HttpTransfer.h"

#include "platform/core/Logging.h"
#include "platform/core/TlsTrust.h"

#include <QUrl>

namespace kivo {

namespace {

// Redirects followed for one request at most, as browsers allow.
constexpr int kMaxRedirects = 5;

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("the answer is larger than the limit of %1 bytes").arg(limit);
}

// The count grows before the checks, so the chunk that breaks the limit is not stored. With a
// limit of 1000, chunks of 600 and 400 pass and one more byte ends the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<HttpTransfer*>(user);
    // The body of a redirect that is followed is not part of the result.
    if (transfer->followsCurrentAnswer()) {
        return size * count;
    }
    const size_t bytes = size * count;
    const auto length = static_cast<qint64>(bytes);
    transfer->bodyBytes += length;
    // Returning less than was handed over ends the transfer.
    if (transfer->request.maxBodyBytes && transfer->bodyBytes > *transfer->request.maxBodyBytes) {
        transfer->bodyRefusal = tooLargeText(*transfer->request.maxBodyBytes);
        return 0;
    }
    if (transfer->request.bodyGuard && transfer->bodyBytes >= transfer->nextGuardAt) {
        // The next question is due a full step after the current total, not at a fixed multiple:
        // asked at 1050000 bytes, the guard is asked again from 2098576 on.
        transfer->nextGuardAt = transfer->bodyBytes + HttpRequest::kBodyGuardStep;
        QString refusal = transfer->request.bodyGuard(transfer->bodyBytes);
        if (!refusal.isEmpty()) {
            transfer->bodyRefusal = std::move(refusal);
            return 0;
        }
    }
    if (transfer->bodyFile) {
        if (!transfer->bodyFile->write(data, length)) {
            transfer->bodyRefusal = transfer->bodyFile->errorString();
            return 0;
        }
        return size * count;
    }
    transfer->response.body.append(data, static_cast<qsizetype>(length));
    return size * count;
}

// libcurl calls this once per header line; trimming turns the blank line that closes the headers
// into an empty one.
size_t writeHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<HttpTransfer*>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // A new status line starts the headers of a new answer (after an interim
    // "100 Continue"); only the last answer's headers count.
    if (line.startsWith("HTTP/")) {
        transfer->response.headers.clear();
        // "HTTP/1.1 206 Partial Content" gives 206; a line without a numeric second word gives 0.
        const QList<QByteArray> parts = line.split(' ');
        transfer->answerStatus = parts.size() > 1 ? parts.at(1).toInt() : 0;
        transfer->answerHasLocation = false;
        transfer->answerEtag.clear();
        transfer->answerLastModified.clear();
        transfer->answerEncoding.clear();
        transfer->answerContentRange.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // Split at the first colon only, so a value that holds an address with a port stays whole.
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("Location", Qt::CaseInsensitive) == 0) {
            transfer->answerHasLocation = true;
        } else if (name.compare("ETag", Qt::CaseInsensitive) == 0) {
            transfer->answerEtag = value;
        } else if (name.compare("Last-Modified", Qt::CaseInsensitive) == 0) {
            transfer->answerLastModified = value;
        } else if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0) {
            transfer->answerEncoding = value.toLower();
        } else if (name.compare("Content-Range", Qt::CaseInsensitive) == 0) {
            transfer->answerContentRange = value;
        }
        transfer->response.headers.append({name, value});
    } else if (line.isEmpty() && !transfer->headersEnded()) {
        // Returning less than was handed over ends the transfer.
        return 0;
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<HttpTransfer*>(user);
    // libcurl's counters start over with a new round on the handle, so any change counts as
    // movement, not just a larger number.
    if (downloaded + uploaded != transfer->bytesMoved) {
        transfer->bytesMoved = downloaded + uploaded;
        transfer->lastProgress = std::chrono::steady_clock::now();
    }
    return 0;
}

// The codings offered for Compression::Offered: zstd only where the
// transport library can decode it.
const char* offeredCodings(const CurlLibrary& curl)
{
    const bool zstd = (curl.version_info(CURLVERSION_NOW)->features & CURL_VERSION_ZSTD) != 0;
    return zstd ? "zstd, gzip" : "gzip";
}

// A resumed download's attempts at most, so a link that keeps breaking ends.
constexpr int kMaxResumes = 8;

// The first byte of "bytes N-M/T"; -1 when it is not that.
qint64 rangeStart(const QByteArray& contentRange)
{
    if (!contentRange.startsWith("bytes ")) {
        return -1;
    }
    bool ok = false;
    const qint64 start = contentRange.mid(6, contentRange.indexOf('-') - 6).trimmed().toLongLong(&ok);
    return ok ? start : -1;
}

bool isCleanHeaderText(const QByteArray& text)
{
    // A line break would let a value start another header line, and a zero byte would cut off the
    // C string handed to libcurl.
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpResponse failedResponse(int code, const QString& description)
{
    HttpResponse response;
    response.error = HttpError{code, description};
    return response;
}

QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Filling in the default port makes an https address without a port equal to the same one with
    // :443.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(url.port(defaultPort));
}

HttpTransfer::~HttpTransfer()
{
    // A transfer dropped from the queue never reached prepare() and has nothing of libcurl's to
    // free.
    if (curl == nullptr) {
        return;
    }
    if (easy != nullptr) {
        curl->easy_cleanup(easy);
    }
    // Freed after the handle, which points to the list without owning it.
    curl->slist_free_all(headerList);
}

// Sets up the easy handle; a failure is reported through the completion.
std::optional<HttpResponse> HttpTransfer::prepare(const CurlLibrary& library, const HttpClient::Settings& defaults)
{
    curl = &library;
    for (const auto& header : request.headers) {
        if (header.first.isEmpty() || !isCleanHeaderText(header.first) || !isCleanHeaderText(header.second)) {
            return failedResponse(-1, QStringLiteral("the request has a malformed header"));
        }
    }
    easy = curl->easy_init();
    if (easy == nullptr) {
        return failedResponse(CURLE_FAILED_INIT, QStringLiteral("the transfer could not be set up"));
    }
    CURL* e = easy;
    currentUrl = request.url.toUtf8();
    curl->easy_setopt(e, CURLOPT_URL, currentUrl.constData());
    curl->easy_setopt(e, CURLOPT_PRIVATE, this);
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its time-outs, which do not suit a process with several
    // threads.
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    TlsTrust::applyTo(*curl, e, defaults.extraCaFile);
    curl->easy_setopt(e, CURLOPT_USERAGENT, "kivo");
    // Redirects are followed here, hop by hop, so that each new address
    // can be checked before the request's headers go there.
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    const auto connect = request.connectTimeout.value_or(defaults.connectTimeout);
    const auto stall = request.stallTimeout.value_or(defaults.stallTimeout);
    const auto whole = request.transferTimeout.value_or(defaults.transferTimeout);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(whole.count()));
    if (request.maxBodyBytes) {
        // Refuses at once an answer whose announced length is too long.
        curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*request.maxBodyBytes));
    }
    if (!request.bodyFile.isEmpty()) {
        // Opened before any traffic, so a file that cannot be written fails the request without
        // contacting the server.
        bodyFile = std::make_unique<AtomicFileWriter>(request.bodyFile, request.bodyFileAccess);
        if (!bodyFile->open()) {
            return failedResponse(-1, bodyFile->errorString());
        }
    }
    // The stall check (see endStalled) watches the byte count.
    stallTimeout = stall;
    // The clock starts before the connection exists, so time spent connecting counts as idle time
    // too.
    lastProgress = std::chrono::steady_clock::now();
    // libcurl leaves the progress callback off by default; without it lastProgress would stand
    // still, and a transfer longer than its stall time would be ended even while it moves.
    curl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl->easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, writeHeader);
    curl->easy_setopt(e, CURLOPT_HEADERDATA, this);

    const QByteArray method = request.method.toUpper();
    if (method == "GET") {
        curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl->easy_setopt(e, CURLOPT_POST, 1L);
    } else {
        curl->easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    if (method != "GET" || !request.body.isEmpty()) {
        // libcurl keeps the pointer, not a copy, so request.body must not change while the
        // transfer runs. The size is given apart, so zero bytes inside the body are sent as well.
        curl->easy_setopt(e, CURLOPT_POSTFIELDS, request.body.constData());
        curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (request.compression == Compression::Offered) {
        curl->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, offeredCodings(*curl));
    }
    setHeaders({});
    return std::nullopt;
}

// Builds the whole list anew on each call: the request's headers, then the extra lines. The old
// list is freed only once the handle points to the new one.
void HttpTransfer::setHeaders(const QList<QByteArray>& extra)
{
    curl_slist* list = nullptr;
    for (const auto& header : request.headers) {
        const QByteArray line = header.first + ": " + header.second;
        list = curl->slist_append(list, line.constData());
    }
    for (const QByteArray& line : extra) {
        list = curl->slist_append(list, line.constData());
    }
    // The body goes at once, without waiting for an interim answer.
    list = curl->slist_append(list, "Expect:");
    curl->easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl->slist_free_all(headerList);
    headerList = list;
}

// Returning false makes writeHeader() end the transfer. A first round accepts every answer; a
// resumed one must continue exactly where the file stops, or start it afresh. With 5000 bytes
// written, "bytes 5000-9999/10000" goes on, while a range from 4000 is refused.
bool HttpTransfer::headersEnded()
{
    if (answerStatus < 200 || followsCurrentAnswer()) {
        return true;
    }
    auto noteValidator = [this] {
        // A compressed answer's ETag names the compressed form; the rest is
        // asked for uncompressed, so only the date still identifies the file.
        const bool strongTag = !answerEtag.isEmpty() && !answerEtag.startsWith("W/");
        // If-Range takes no weak tag. With neither a usable tag nor a date this stays empty, and
        // resumeAfterBreak() declines.
        validator = (answerEncoding.isEmpty() || answerEncoding == "identity") && strongTag ? answerEtag
                                                                                            : answerLastModified;
    };
    if (!resuming) {
        if (answerStatus == 200) {
            noteValidator();
        }
        return true;
    }
    if (answerStatus == 206 && bodyFile && rangeStart(answerContentRange) == bodyFile->bytesWritten()) {
        return true;
    }
    if (answerStatus == 200 && bodyFile && bodyFile->restart()) {
        qCInfo(lcPlatform, "the download changed at its source; it starts again");
        // The count starts again with the file. A 206 keeps the old count instead, so maxBodyBytes
        // covers all the parts together.
        bodyBytes = 0;
        noteValidator();
        return true;
    }
    bodyRefusal = answerStatus == 206 ? QStringLiteral("the resumed download does not continue where it stopped")
                                      : QStringLiteral("the resumed download was answered %1").arg(answerStatus);
    return false;
}

bool HttpTransfer::resumeAfterBreak(CURLcode result)
{
    // A resume needs bytes to build on and a validator to prove that the file is the same. Size
    // limits, refused writes and aborts are left out, since they are decisions rather than broken
    // links. Counts 0 to 7 allow attempts 1 to 8; the next break ends the transfer.
    if (request.resume != Resume::FromBreak || !bodyFile || bodyFile->bytesWritten() == 0 || validator.isEmpty() ||
        !bodyRefusal.isNull() || response.resumes >= kMaxResumes || result == CURLE_FILESIZE_EXCEEDED ||
        result == CURLE_WRITE_ERROR || result == CURLE_ABORTED_BY_CALLBACK) {
        return false;
    }
    const qint64 from = bodyFile->bytesWritten();
    const int resumes = response.resumes + 1;
    qCInfo(lcPlatform, "the download broke after %lld bytes; asking for the rest (attempt %d)",
           static_cast<long long>(from), resumes);
    resuming = true;
    // The broken answer's status and headers go; only the counter carries over, or the limit on
    // attempts would never be reached.
    response = HttpResponse();
    response.resumes = resumes;
    errorBuffer[0] = '\0';
    answerStatus = 0;
    answerHasLocation = false;
    // Without this a transfer that had just stalled would still look idle at the next stall check.
    lastProgress = std::chrono::steady_clock::now();
    // The offset counts decoded bytes, so it fits only the uncompressed file; null turns off
    // libcurl's decoding together with its own Accept-Encoding header.
    curl->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, nullptr);
    setHeaders({"Range: bytes=" + QByteArray::number(from) + "-", "If-Range: " + validator,
                "Accept-Encoding: identity"});
    return true;
}

// After a redirect answer that the request follows: either points the
// transfer at the next address (true) or sets the error that ends it.
bool HttpTransfer::nextHop()
{
    const char* location = nullptr;
    // libcurl gives the absolute address here, with a relative Location already resolved.
    curl->easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr) {
        return false;
    }
    const QUrl from(QString::fromUtf8(currentUrl));
    const QUrl to(QString::fromUtf8(location));
    const QString scheme = to.scheme().toLower();
    if (!to.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response = failedResponse(-1, QStringLiteral("redirected to an address that is not http or https"));
        return false;
    }
    // The fifth redirect passes with the counter at 4; the sixth finds it at 5 and is refused.
    if (redirectsFollowed >= kMaxRedirects) {
        response = failedResponse(-1, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
        return false;
    }
    if (request.redirects == Redirects::SameOrigin && originOf(to) != originOf(from)) {
        qCWarning(lcPlatform, "refused a redirect from %s to %s: the request carries a secret header that "
                              "is never sent to another origin",
                  qUtf8Printable(originOf(from)), qUtf8Printable(originOf(to)));
        response = failedResponse(-1, QStringLiteral("redirected to another origin (%1); refused, since the request "
                                                     "carries a secret header")
                                          .arg(originOf(to)));
        return false;
    }
    ++redirectsFollowed;
    currentUrl = to.toEncoded();
    curl->easy_setopt(easy, CURLOPT_URL, currentUrl.constData());
    // See other, and the old moved answers to a POST, continue as a GET.
    const int status = response.status;
    const QByteArray method = request.method.toUpper();
    // Other redirects, such as 307, repeat the method and the body. The custom method is cleared
    // as well, since its word would otherwise still be sent in place of GET.
    if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
        curl->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    response = HttpResponse();
    lastProgress = std::chrono::steady_clock::now();
    answerStatus = 0;
    answerHasLocation = false;
    errorBuffer[0] = '\0';
    return true;
}

void HttpTransfer::fail(CURLcode result)
{
    QString description = QString::fromUtf8(curl->easy_strerror(result));
    // The most specific reason wins. After a refusal in a callback libcurl itself knows only of a
    // failed write, so the stored text replaces its own; otherwise the error buffer adds detail to
    // the general wording.
    if (!bodyRefusal.isNull()) {
        description = bodyRefusal;
    } else if (result == CURLE_FILESIZE_EXCEEDED && request.maxBodyBytes) {
        description = tooLargeText(*request.maxBodyBytes);
    } else if (errorBuffer[0] != '\0') {
        description += QStringLiteral(": ") + QString::fromUtf8(errorBuffer).trimmed();
    }
    response.error = HttpError{static_cast<int>(result), description};
}

}  // namespace kivo
