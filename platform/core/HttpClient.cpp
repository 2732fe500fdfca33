/*
 * Runs HTTP transfers on one background thread that drives a libcurl multi handle. Callers queue a
 * transfer under the mutex and wake the thread; its loop takes the queue, prepares each transfer,
 * lets libcurl move bytes, and settles what has ended by a resume, a redirect hop or the
 * completion. A transfer has one owner at a time: first the queue, then the loop's local map, last
 * the call that runs its completion. Shutdown sets the stop flags, empties the queue and joins the
 * thread, after which the multi handle can be released.
 */
#include "platform/core/HttpClient.h"

#include "platform/core/CurlLibrary.h"
#include "platform/core/HttpTransfer.h"
#include "platform/core/Logging.h"

#include <QUrl>


#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kivo {

// The mutex guards settings, incoming, stopping and started. The map of running transfers is local
// to run(), so it needs no lock.
struct HttpClient::Worker {
    mutable std::mutex mutex;
    Settings settings;
    std::deque<std::unique_ptr<HttpTransfer>> incoming;
    // Raised in send() and lowered once per transfer, after its completion has ended or when it is
    // dropped.
    std::atomic<int> pending{0};
    bool stopping = false;
    // The same, readable without the lock while completions are handed out.
    std::atomic<bool> stopRequested{false};
    bool started = false;
    std::atomic<bool> warnedDropped{false};
    // libcurl, loaded when the worker starts; null before.
    const CurlLibrary* curl = nullptr;
    CURLM* multi = nullptr;
    // Wakes a worker that runs without libcurl (see runWithoutLibrary).
    std::condition_variable wake;
    std::thread thread;

    ~Worker()
    {
        // By now the thread has been joined or was never started, so nothing still uses the
        // handle.
        if (multi != nullptr) {
            curl->multi_cleanup(multi);
        }
    }

    void startLocked()
    {
        // The caller holds the mutex, so two first requests cannot start two threads.
        if (started) {
            return;
        }
        started = true;
        curl = &CurlLibrary::load();
        if (!curl->isLoaded()) {
            thread = std::thread([this] { runWithoutLibrary(); });
            return;
        }
        multi = curl->multi_init();
        thread = std::thread([this] { run(); });
    }

    void dropped(const HttpTransfer& t)
    {
        // exchange returns the old value, so only the first drop is logged.
        if (!warnedDropped.exchange(true)) {
            qCInfo(lcPlatform, "the HTTP client is shut down; requests (the first to %s) are dropped",
                   qUtf8Printable(originOf(QUrl(t.request.url))));
        }
    }

    // Ends the transfers that have moved no byte for their stall time.
    void endStalled(std::map<CURL*, std::unique_ptr<HttpTransfer>>& running)
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = running.begin(); it != running.end();) {
            HttpTransfer& t = *it->second;
            // With a stall time of 30000 ms, a transfer idle for 29999 ms stays, and one idle for
            // 30000 ms is resumed or ended below.
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastProgress);
            if (idle < t.stallTimeout) {
                ++it;
                continue;
            }
            // A handle has to leave the multi handle before it can be set up again and added anew
            // for a resume.
            curl->multi_remove_handle(multi, it->first);
            if (t.resumeAfterBreak(CURLE_OPERATION_TIMEDOUT) && curl->multi_add_handle(multi, it->first) == CURLM_OK) {
                ++it;
                continue;
            }
            const QString stalled = QStringLiteral("the transfer stalled: nothing moved for %1 ms").arg(idle.count());
            t.response = failedResponse(CURLE_OPERATION_TIMEDOUT, stalled);
            // Moved out before the erase, so the transfer lives on through its completion.
            std::unique_ptr<HttpTransfer> done = std::move(it->second);
            it = running.erase(it);
            if (stopRequested) {
                pending.fetch_sub(1);
            } else {
                finish(std::move(done));
            }
        }
    }

    void finish(std::unique_ptr<HttpTransfer> t)
    {
        // A body file that was not published is removed here, before the
        // completion looks at the folder.
        t->bodyFile.reset();
        if (t->completion) {
            // An exception that left the thread's function would terminate the process.
            try {
                t->completion(t->response);
            } catch (...) {
                qCWarning(lcPlatform, "an HTTP completion threw; ignored");
            }
        }
        pending.fetch_sub(1);
    }

    // Wakes the worker from any thread: a new request or the shutdown.
    void wakeUp()
    {
        if (multi != nullptr) {
            curl->multi_wakeup(multi);
        }
        wake.notify_all();
    }

    // Without libcurl every request ends at once with the loader's reason,
    // on the worker as usual.
    void runWithoutLibrary()
    {
        const QString reason = QStringLiteral("HTTP is not available: %1").arg(curl->error);
        for (;;) {
            std::deque<std::unique_ptr<HttpTransfer>> fresh;
            {
                std::unique_lock lock(mutex);
                // The predicate reads state that is changed under the same mutex, so a wake-up
                // sent before the wait began is not lost.
                wake.wait(lock, [this] { return stopping || !incoming.empty(); });
                if (stopping) {
                    return;
                }
                fresh.swap(incoming);
            }
            // The lock is released by now, so a completion may itself call send().
            for (auto& t : fresh) {
                t->response = failedResponse(CURLE_FAILED_INIT, reason);
                finish(std::move(t));
            }
        }
    }

    void run()
    {
        std::map<CURL*, std::unique_ptr<HttpTransfer>> running;
        for (;;) {
            std::deque<std::unique_ptr<HttpTransfer>> fresh;
            Settings defaults;
            {
                std::lock_guard lock(mutex);
                if (stopping) {
                    break;
                }
                fresh.swap(incoming);
                // Copied at pick-up, so a change of settings reaches requests still queued but not
                // those already prepared.
                defaults = settings;
            }
            for (auto& t : fresh) {
                if (auto refused = t->prepare(*curl, defaults)) {
                    t->response = *refused;
                    finish(std::move(t));
                    continue;
                }
                const CURLMcode added = curl->multi_add_handle(multi, t->easy);
                if (added != CURLM_OK) {
                    t->response =
                        failedResponse(CURLE_FAILED_INIT, QString::fromUtf8(curl->multi_strerror(added)));
                    finish(std::move(t));
                    continue;
                }
                // Taken first, because t is empty once it has moved into the map.
                CURL* key = t->easy;
                running.emplace(key, std::move(t));
            }

            int stillRunning = 0;
            curl->multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* message = curl->multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                // Both values are copied because removing the handle invalidates the message.
                CURL* easy = message->easy_handle;
                const CURLcode result = message->data.result;
                curl->multi_remove_handle(multi, easy);
                auto found = running.find(easy);
                if (found == running.end()) {
                    continue;
                }
                HttpTransfer& t = *found->second;
                if (result != CURLE_OK && t.resumeAfterBreak(result) &&
                    curl->multi_add_handle(multi, easy) == CURLM_OK) {
                    continue;
                }
                if (result != CURLE_OK) {
                    t.fail(result);
                } else {
                    long status = 0;
                    curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                    t.response.status = static_cast<int>(status);
                    // nextHop() returns false either with an error set, which keeps the body file
                    // unpublished, or without one when there is no address to go to; the redirect
                    // itself is then the answer.
                    if (t.request.redirects != Redirects::Refuse && t.isRedirectStatus(t.response.status) &&
                        t.nextHop()) {
                        if (curl->multi_add_handle(multi, easy) == CURLM_OK) {
                            continue;
                        }
                        t.response =
                            failedResponse(CURLE_FAILED_INIT, QStringLiteral("the redirect could not be followed"));
                    } else if (!t.response.error && t.bodyFile && !t.bodyFile->commit()) {
                        t.response.error = HttpError{-1, t.bodyFile->errorString()};
                    }
                }
                std::unique_ptr<HttpTransfer> done = std::move(found->second);
                running.erase(found);
                // A completion run earlier in this loop may have begun the shutdown; later results
                // are then only counted off, not handed out.
                if (stopRequested) {
                    pending.fetch_sub(1);
                    continue;
                }
                finish(std::move(done));
            }
            endStalled(running);
            // Short enough for the stall check to see a quiet transfer in time.
            curl->multi_poll(multi, nullptr, 0, 200, nullptr);
        }
        // Shut down: transfers still running are cancelled and dropped
        // without their completions.
        for (auto& entry : running) {
            // The handles leave the multi handle before the map's destruction cleans them up.
            curl->multi_remove_handle(multi, entry.first);
            pending.fetch_sub(1);
        }
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient()
{
    // shutdown() joins the thread unless it is called on that very thread, so a thread still
    // joinable afterwards is the one running this destructor.
    shutdown();
    if (worker_->thread.joinable()) {
        // Destroyed by one of its own completions: the worker must outlive it.
        qCWarning(lcPlatform, "the HTTP client was destroyed from its own worker thread");
        worker_->thread.detach();
        (void)worker_.release();
    }
}

void HttpClient::send(HttpRequest request, Completion completion)
{
    auto transfer = std::make_unique<HttpTransfer>();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    {
        // The check, the count and the queueing share one lock, so no request can enter the queue
        // after shutdown() has emptied it.
        std::lock_guard lock(worker_->mutex);
        if (worker_->stopping) {
            worker_->dropped(*transfer);
            return;
        }
        worker_->pending.fetch_add(1);
        worker_->startLocked();
        worker_->incoming.push_back(std::move(transfer));
    }
    worker_->wakeUp();
}

void HttpClient::shutdown()
{
    std::deque<std::unique_ptr<HttpTransfer>> unstarted;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        worker_->stopRequested = true;
        unstarted.swap(worker_->incoming);
    }
    // With three requests queued the count falls by three. They are destroyed outside the lock, so
    // destructors of what their completions captured do not run under the mutex.
    worker_->pending.fetch_sub(static_cast<int>(unstarted.size()));
    unstarted.clear();
    // From a completion the worker stops once the completion returns; the
    // owner's own shutdown joins it (joining here would wait for itself).
    if (worker_->thread.joinable() && worker_->thread.get_id() != std::this_thread::get_id()) {
        worker_->wakeUp();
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
