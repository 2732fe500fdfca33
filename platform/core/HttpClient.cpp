#include "platform/core/HttpClient.h"

#include "platform/core/Logging.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kivo {

namespace {

// Redirects followed for one request at most, as browsers allow.
constexpr int kMaxRedirects = 5;

// One transfer from its hand-over to its completion.
struct Transfer {
    HttpRequest request;
    HttpClient::Completion completion;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The body's destination when the request names a file.
    std::unique_ptr<AtomicFileWriter> bodyFile;
    qint64 bodyBytes = 0;
    // Why the body callback ended the transfer; null when it did not.
    QString bodyRefusal;
    // The address of the current hop, kept alive for the transport library.
    QByteArray currentUrl;
    // The status line of the answer whose headers are arriving.
    int answerStatus = 0;
    bool answerHasLocation = false;
    int redirectsFollowed = 0;
    // Progress, for the stall check: the bytes moved so far and when the
    // count last grew.
    curl_off_t bytesMoved = 0;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    std::chrono::milliseconds stallTimeout{0};

    ~Transfer()
    {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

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

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("the answer is larger than the limit of %1 bytes").arg(limit);
}

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    // The body of a redirect that is followed is not part of the result.
    if (transfer->followsCurrentAnswer()) {
        return size * count;
    }
    const qint64 length = static_cast<qint64>(size * count);
    transfer->bodyBytes += length;
    // Returning less than was handed over ends the transfer.
    if (transfer->request.maxBodyBytes && transfer->bodyBytes > *transfer->request.maxBodyBytes) {
        transfer->bodyRefusal = tooLargeText(*transfer->request.maxBodyBytes);
        return 0;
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

size_t writeHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // A new status line starts the headers of a new answer (after an interim
    // "100 Continue"); only the last answer's headers count.
    if (line.startsWith("HTTP/")) {
        transfer->response.headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        transfer->answerStatus = parts.size() > 1 ? parts.at(1).toInt() : 0;
        transfer->answerHasLocation = false;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArray name = line.left(colon).trimmed();
        if (name.compare("Location", Qt::CaseInsensitive) == 0) {
            transfer->answerHasLocation = true;
        }
        transfer->response.headers.append({name, line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (downloaded + uploaded != transfer->bytesMoved) {
        transfer->bytesMoved = downloaded + uploaded;
        transfer->lastProgress = std::chrono::steady_clock::now();
    }
    return 0;
}

bool isCleanHeaderText(const QByteArray& text)
{
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') {
            return false;
        }
    }
    return true;
}

HttpResponse failure(int code, const QString& description)
{
    HttpResponse response;
    response.error = HttpError{code, description};
    return response;
}

// "scheme://host:port" with the scheme's default port filled in; what decides
// whether two addresses belong to the same origin.
QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(url.port(defaultPort));
}

std::once_flag gCurlInit;
std::atomic<HttpClient*> gInstalled{nullptr};

}  // namespace

struct HttpClient::Worker {
    mutable std::mutex mutex;
    Settings settings;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::atomic<int> pending{0};
    bool stopping = false;
    // The same, readable without the lock while completions are handed out.
    std::atomic<bool> stopRequested{false};
    bool started = false;
    std::atomic<bool> warnedDropped{false};
    CURLM* multi = nullptr;
    std::thread thread;

    ~Worker()
    {
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
    }

    void startLocked()
    {
        if (started) {
            return;
        }
        started = true;
        std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }

    void dropped(const Transfer& t)
    {
        if (!warnedDropped.exchange(true)) {
            qCInfo(lcPlatform, "the HTTP client is shut down; requests (the first to %s) are dropped",
                   qUtf8Printable(originOf(QUrl(t.request.url))));
        }
    }

    // Sets up the easy handle; a failure is reported through the completion.
    std::optional<HttpResponse> prepare(Transfer& t, const Settings& defaults)
    {
        for (const auto& header : t.request.headers) {
            if (header.first.isEmpty() || !isCleanHeaderText(header.first) || !isCleanHeaderText(header.second)) {
                return failure(-1, QStringLiteral("the request has a malformed header"));
            }
        }
        t.easy = curl_easy_init();
        if (t.easy == nullptr) {
            return failure(CURLE_FAILED_INIT, QStringLiteral("the transfer could not be set up"));
        }
        CURL* e = t.easy;
        t.currentUrl = t.request.url.toUtf8();
        curl_easy_setopt(e, CURLOPT_URL, t.currentUrl.constData());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "kivo");
        // Redirects are followed here, hop by hop, so that each new address
        // can be checked before the request's headers go there.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        const auto connect = t.request.connectTimeout.value_or(defaults.connectTimeout);
        const auto stall = t.request.stallTimeout.value_or(defaults.stallTimeout);
        const auto whole = t.request.transferTimeout.value_or(defaults.transferTimeout);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(whole.count()));
        if (t.request.maxBodyBytes) {
            // Refuses at once an answer whose announced length is too long.
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*t.request.maxBodyBytes));
        }
        if (!t.request.bodyFile.isEmpty()) {
            t.bodyFile = std::make_unique<AtomicFileWriter>(t.request.bodyFile, t.request.bodyFileAccess);
            if (!t.bodyFile->open()) {
                return failure(-1, t.bodyFile->errorString());
            }
        }
        // The stall check (see endStalled) watches the byte count.
        t.stallTimeout = stall;
        t.lastProgress = std::chrono::steady_clock::now();
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, writeHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

        const QByteArray method = t.request.method.toUpper();
        if (method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        if (method != "GET" || !t.request.body.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.constData());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        }
        for (const auto& header : t.request.headers) {
            const QByteArray line = header.first + ": " + header.second;
            t.headerList = curl_slist_append(t.headerList, line.constData());
        }
        // The body goes at once, without waiting for an interim answer.
        t.headerList = curl_slist_append(t.headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        return std::nullopt;
    }

    // After a redirect answer that the request follows: either points the
    // transfer at the next address (true) or sets the error that ends it.
    bool nextHop(Transfer& t)
    {
        const char* location = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (location == nullptr) {
            return false;
        }
        const QUrl from(QString::fromUtf8(t.currentUrl));
        const QUrl to(QString::fromUtf8(location));
        const QString scheme = to.scheme().toLower();
        if (!to.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            t.response = failure(-1, QStringLiteral("redirected to an address that is not http or https"));
            return false;
        }
        if (t.redirectsFollowed >= kMaxRedirects) {
            t.response = failure(-1, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
            return false;
        }
        if (t.request.redirects == Redirects::SameOrigin && originOf(to) != originOf(from)) {
            qCWarning(lcPlatform, "refused a redirect from %s to %s: the request carries a secret header that "
                                  "is never sent to another origin",
                      qUtf8Printable(originOf(from)), qUtf8Printable(originOf(to)));
            t.response = failure(-1, QStringLiteral("redirected to another origin (%1); refused, since the request "
                                                    "carries a secret header")
                                         .arg(originOf(to)));
            return false;
        }
        ++t.redirectsFollowed;
        t.currentUrl = to.toEncoded();
        curl_easy_setopt(t.easy, CURLOPT_URL, t.currentUrl.constData());
        // See other, and the old moved answers to a POST, continue as a GET.
        const int status = t.response.status;
        const QByteArray method = t.request.method.toUpper();
        if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
            curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
        }
        t.response = HttpResponse();
        t.lastProgress = std::chrono::steady_clock::now();
        t.answerStatus = 0;
        t.answerHasLocation = false;
        t.errorBuffer[0] = '\0';
        return true;
    }

    // Ends the transfers that have moved no byte for their stall time.
    void endStalled(std::map<CURL*, std::unique_ptr<Transfer>>& running)
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = running.begin(); it != running.end();) {
            Transfer& t = *it->second;
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastProgress);
            if (idle < t.stallTimeout) {
                ++it;
                continue;
            }
            curl_multi_remove_handle(multi, it->first);
            t.response = failure(CURLE_OPERATION_TIMEDOUT,
                                 QStringLiteral("the transfer stalled: nothing moved for %1 ms").arg(idle.count()));
            std::unique_ptr<Transfer> done = std::move(it->second);
            it = running.erase(it);
            if (stopRequested) {
                pending.fetch_sub(1);
            } else {
                finish(std::move(done));
            }
        }
    }

    void finish(std::unique_ptr<Transfer> t)
    {
        // A body file that was not published is removed here, before the
        // completion looks at the folder.
        t->bodyFile.reset();
        if (t->completion) {
            try {
                t->completion(t->response);
            } catch (...) {
                qCWarning(lcPlatform, "an HTTP completion threw; ignored");
            }
        }
        pending.fetch_sub(1);
    }

    void run()
    {
        std::map<CURL*, std::unique_ptr<Transfer>> running;
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            Settings defaults;
            {
                std::lock_guard lock(mutex);
                if (stopping) {
                    break;
                }
                fresh.swap(incoming);
                defaults = settings;
            }
            for (auto& t : fresh) {
                if (auto refused = prepare(*t, defaults)) {
                    t->response = *refused;
                    finish(std::move(t));
                    continue;
                }
                const CURLMcode added = curl_multi_add_handle(multi, t->easy);
                if (added != CURLM_OK) {
                    t->response = failure(CURLE_FAILED_INIT, QString::fromUtf8(curl_multi_strerror(added)));
                    finish(std::move(t));
                    continue;
                }
                CURL* key = t->easy;
                running.emplace(key, std::move(t));
            }

            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                CURL* easy = message->easy_handle;
                const CURLcode result = message->data.result;
                curl_multi_remove_handle(multi, easy);
                auto found = running.find(easy);
                if (found == running.end()) {
                    continue;
                }
                Transfer& t = *found->second;
                if (result != CURLE_OK) {
                    QString description = QString::fromUtf8(curl_easy_strerror(result));
                    if (!t.bodyRefusal.isNull()) {
                        description = t.bodyRefusal;
                    } else if (result == CURLE_FILESIZE_EXCEEDED && t.request.maxBodyBytes) {
                        description = tooLargeText(*t.request.maxBodyBytes);
                    } else if (t.errorBuffer[0] != '\0') {
                        description += QStringLiteral(": ") + QString::fromUtf8(t.errorBuffer).trimmed();
                    }
                    t.response.error = HttpError{static_cast<int>(result), description};
                } else {
                    long status = 0;
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                    t.response.status = static_cast<int>(status);
                    if (t.request.redirects != Redirects::Refuse && t.isRedirectStatus(t.response.status) &&
                        nextHop(t)) {
                        if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
                            continue;
                        }
                        t.response = failure(CURLE_FAILED_INIT, QStringLiteral("the redirect could not be followed"));
                    } else if (!t.response.error && t.bodyFile && !t.bodyFile->commit()) {
                        t.response.error = HttpError{-1, t.bodyFile->errorString()};
                    }
                }
                std::unique_ptr<Transfer> done = std::move(found->second);
                running.erase(found);
                if (stopRequested) {
                    pending.fetch_sub(1);
                    continue;
                }
                finish(std::move(done));
            }
            endStalled(running);
            // Short enough for the stall check to see a quiet transfer in time.
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
        }
        // Shut down: transfers still running are cancelled and dropped
        // without their completions.
        for (auto& entry : running) {
            curl_multi_remove_handle(multi, entry.first);
            pending.fetch_sub(1);
        }
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient()
{
    shutdown();
    if (worker_->thread.joinable()) {
        // Destroyed by one of its own completions: the worker must outlive it.
        qCWarning(lcPlatform, "the HTTP client was destroyed from its own worker thread");
        worker_->thread.detach();
        (void)worker_.release();
    }
    HttpClient* self = this;
    gInstalled.compare_exchange_strong(self, nullptr);
}

HttpClient& HttpClient::shared()
{
    if (HttpClient* installed = gInstalled.load()) {
        return *installed;
    }
    // Never starts a worker, so it is safe to keep until the process ends.
    static HttpClient closed;
    static std::once_flag closing;
    std::call_once(closing, [] { closed.shutdown(); });
    return closed;
}

void HttpClient::setShared(HttpClient* client)
{
    gInstalled.store(client);
}

void HttpClient::send(HttpRequest request, Completion completion)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    {
        std::lock_guard lock(worker_->mutex);
        if (worker_->stopping) {
            worker_->dropped(*transfer);
            return;
        }
        worker_->pending.fetch_add(1);
        worker_->startLocked();
        worker_->incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(worker_->multi);
}

void HttpClient::shutdown()
{
    std::deque<std::unique_ptr<Transfer>> unstarted;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        worker_->stopRequested = true;
        unstarted.swap(worker_->incoming);
    }
    worker_->pending.fetch_sub(static_cast<int>(unstarted.size()));
    unstarted.clear();
    // From a completion the worker stops once the completion returns; the
    // owner's own shutdown joins it (joining here would wait for itself).
    if (worker_->thread.joinable() && worker_->thread.get_id() != std::this_thread::get_id()) {
        curl_multi_wakeup(worker_->multi);
        worker_->thread.join();
    }
}

bool HttpClient::isShutDown() const
{
    std::lock_guard lock(worker_->mutex);
    return worker_->stopping;
}

HttpClient::Settings HttpClient::settings() const
{
    std::lock_guard lock(worker_->mutex);
    return worker_->settings;
}

void HttpClient::setSettings(const Settings& settings)
{
    std::lock_guard lock(worker_->mutex);
    worker_->settings = settings;
}

int HttpClient::pendingTransfers() const
{
    return worker_->pending.load();
}

}  // namespace kivo
