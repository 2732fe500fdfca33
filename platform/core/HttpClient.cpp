#include "platform/core/HttpClient.h"

#include "platform/core/Logging.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kivo {

namespace {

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

    ~Transfer()
    {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }
};

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("the answer is larger than the limit of %1 bytes").arg(limit);
}

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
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
    // A new status line starts the headers of a new answer (after a redirect
    // or an interim "100 Continue"); only the last answer's headers count.
    if (line.startsWith("HTTP/")) {
        transfer->response.headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        transfer->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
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

}  // namespace

struct HttpClient::Worker {
    mutable std::mutex mutex;
    Settings settings;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::atomic<int> pending{0};
    bool stopping = false;
    bool started = false;
    CURLM* multi = nullptr;
    std::thread thread;

    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        if (multi != nullptr) {
            curl_multi_wakeup(multi);
        }
        if (thread.joinable()) {
            thread.join();
        }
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
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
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
        const QByteArray url = t.request.url.toUtf8();
        curl_easy_setopt(e, CURLOPT_URL, url.constData());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "kivo");
        const bool follow = t.request.redirects == Redirects::Follow;
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        const auto connect = t.request.connectTimeout.value_or(defaults.connectTimeout);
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

    void finish(std::unique_ptr<Transfer> t)
    {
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
                std::unique_ptr<Transfer> t = std::move(found->second);
                running.erase(found);
                if (result != CURLE_OK) {
                    QString description = QString::fromUtf8(curl_easy_strerror(result));
                    if (!t->bodyRefusal.isNull()) {
                        description = t->bodyRefusal;
                    } else if (result == CURLE_FILESIZE_EXCEEDED && t->request.maxBodyBytes) {
                        description = tooLargeText(*t->request.maxBodyBytes);
                    } else if (t->errorBuffer[0] != '\0') {
                        description += QStringLiteral(": ") + QString::fromUtf8(t->errorBuffer).trimmed();
                    }
                    t->response.error = HttpError{static_cast<int>(result), description};
                } else {
                    long status = 0;
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                    t->response.status = static_cast<int>(status);
                    if (t->bodyFile && !t->bodyFile->commit()) {
                        t->response.error = HttpError{-1, t->bodyFile->errorString()};
                    }
                }
                // A body file that was not published is removed here, before
                // the completion looks at the folder.
                t->bodyFile.reset();
                finish(std::move(t));
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // The process is ending: transfers still running are dropped without
        // their completions, which may refer to objects already gone.
        for (auto& entry : running) {
            curl_multi_remove_handle(multi, entry.first);
        }
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared()
{
    static HttpClient client;
    return client;
}

void HttpClient::send(HttpRequest request, Completion completion)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    worker_->pending.fetch_add(1);
    {
        std::lock_guard lock(worker_->mutex);
        worker_->startLocked();
        worker_->incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(worker_->multi);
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
