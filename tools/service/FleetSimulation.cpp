/*
 * Plays the morning sync of a whole fleet against a running service and measures how it copes.
 * Worker threads draw kiosk numbers from a shared counter; for each kiosk they ask for the
 * catalogue info, perhaps download the file, and upload a day file once or twice. Each thread
 * gathers its own latencies and merges them when it runs out of kiosks, and the figures are worked
 * out after all threads have joined. Given a store, run() counts its records before and after, and
 * the difference shows what was kept. parseOptions() has to succeed first, since run() relies on a
 * token list that is not empty.
 */
#include "tools/service/FleetSimulation.h"

#include "tools/common/CommandLine.h"
#include "tools/service/LogStore.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace kivo::service {

namespace {

using Clock = std::chrono::steady_clock;

// One kiosk's day file, as LogManager sends it: pretty-printed records whose
// times start at the run's start shifted by the kiosk's number, so no two
// kiosks (and no two runs) send the same file.
std::string dayFile(int kiosk, int records, qint64 runStartMs)
{
    QJsonArray array;
    // A day before the run, plus one millisecond per kiosk number: kiosk 7 starts 7 ms after kiosk
    // 0, and its records follow 3 s apart.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(runStartMs - 86400000LL + kiosk, Qt::UTC);
    for (int j = 0; j < records; ++j) {
        QJsonObject record;
        // The LL constants make the sum 64-bit, so large fleets do not overflow an int. Kiosk 1,
        // record 2: 7919 + 209458 = 217377, modulo 50000 is 17377, so the ID is 17378. IDs stay
        // within 1 to 50000.
        record.insert(QStringLiteral("EntityID"), static_cast<qint64>(1 + (kiosk * 7919LL + j * 104729LL) % 50000));
        record.insert(QStringLiteral("ActionType"), 1 + (kiosk + j) % 6);
        // The fixed "+0000" is correct because `start` is in UTC.
        record.insert(QStringLiteral("CreatedOn"),
                      start.addSecs(j * 3).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("+0000"));
        array.append(record);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

// Nearest rank without a full sort: for 200 values and a share of 0.99, 0.99 * 199 = 197.01 rounds
// to index 197, the 198th smallest. The vector is reordered but keeps its values, so it can be
// called again on the same one.
double percentile(std::vector<double>& values, double share)
{
    if (values.empty()) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

// Whether kiosk `i` of the fleet is one of the `share` that do something:
// spread evenly over the fleet rather than bunched at its start.
bool chosen(int i, double share)
{
    // True where the running product passes a whole number. A share of 0.25 picks kiosks 3, 7, 11
    // and so on; 0 picks none and 1 picks all.
    return static_cast<int>((i + 1) * share) != static_cast<int>(i * share);
}

// The service's newest catalogue date in whole milliseconds, as a kiosk that
// installed it names it; none when the service serves none.
std::optional<qint64> newestCatalogueMs(const std::string& url, const std::string& token)
{
    httplib::Client client(url);
    client.set_connection_timeout(30);
    client.set_read_timeout(60);
    const auto result = client.Get("/api/DeviceServices/CatalogueInfo", httplib::Headers{{"Token", token}});
    // No answer, another status or a missing date all end in "none"; the run then goes on with
    // kiosks that send no from_ms.
    if (!result || result->status != 200) {
        return std::nullopt;
    }
    const QJsonValue value =
        QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value(QStringLiteral("last_update"));
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // For dates from 1970 on this cuts just as CatalogueShelf::kioskMilliseconds does, so the
    // service can match the value exactly.
    return static_cast<qint64>(std::floor(value.toDouble() * 1000.0));
}

}  // namespace

QString FleetSimulation::usage()
{
    return QStringLiteral(
        "usage: kivo-fleet-sim --service URL --token-file FILE --kiosks N [--concurrency C] [--records R]\n"
        "                      [--downloads FRACTION] [--resends FRACTION] [--behind FRACTION]\n"
        "                      [--retries N] [--store STORE]\n"
        "  --service URL        the running kivo-service, such as http://127.0.0.1:8080\n"
        "  --token-file FILE    accepted tokens, one a line; kiosk i uses token i modulo their number\n"
        "  --kiosks N           simulated kiosks, each doing one morning sync\n"
        "  --concurrency C      kiosks syncing at the same time (default 50)\n"
        "  --records R          records in each kiosk's day file (default 200)\n"
        "  --downloads FRACTION share of kiosks that also download the catalogue (default 0)\n"
        "  --resends FRACTION   share of kiosks that send their day file twice, as after a lost answer (default 0.02)\n"
        "  --behind FRACTION    share of kiosks that report a catalogue a day older than the service's (default 0)\n"
        "  --retries N          further attempts at a request that got no answer or a 5xx (default 0)\n"
        "  --store STORE        the service's store (SQLite file or PostgreSQL connection string), to count\n"
        "                       the records it kept during the run\n"
        "The last line printed is one JSON object with the figures.\n");
}

bool FleetSimulation::parseOptions(const QStringList& arguments, FleetOptions& options, QString& error, bool& help)
{
    QString tokenFile;
    const bool read = tools::readOptionPairs(arguments, error, help, [&](const QString& arg, const QString& value) {
        bool ok = true;
        if (arg == QLatin1String("--service")) {
            options.serviceUrl = value;
        } else if (arg == QLatin1String("--token-file")) {
            tokenFile = value;
        } else if (arg == QLatin1String("--kiosks")) {
            // A failed conversion clears `ok`, and the range check must not set it again, hence
            // `ok && ...`.
            options.kiosks = value.toInt(&ok);
            ok = ok && options.kiosks > 0;
        } else if (arg == QLatin1String("--concurrency")) {
            options.concurrency = value.toInt(&ok);
            ok = ok && options.concurrency > 0 && options.concurrency <= 1000;
        } else if (arg == QLatin1String("--records")) {
            options.records = value.toInt(&ok);
            ok = ok && options.records > 0;
        } else if (arg == QLatin1String("--downloads")) {
            options.downloads = value.toDouble(&ok);
            // Phrased as what is allowed, so "nan", for which both comparisons are false, is
            // refused.
            ok = ok && options.downloads >= 0 && options.downloads <= 1;
        } else if (arg == QLatin1String("--resends")) {
            options.resends = value.toDouble(&ok);
            ok = ok && options.resends >= 0 && options.resends <= 1;
        } else if (arg == QLatin1String("--behind")) {
            options.behind = value.toDouble(&ok);
            ok = ok && options.behind >= 0 && options.behind <= 1;
        } else if (arg == QLatin1String("--retries")) {
            options.retries = value.toInt(&ok);
            ok = ok && options.retries >= 0 && options.retries <= 100;
        } else if (arg == QLatin1String("--store")) {
            options.store = value;
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
        if (!ok) {
            error = QStringLiteral("%1 does not take %2").arg(arg, value);
        }
        return ok;
    });
    if (!read || help) {
        // Help returns here, before the checks for required options, so it can be asked for on its
        // own.
        return read;
    }
    if (options.serviceUrl.isEmpty() || tokenFile.isEmpty() || options.kiosks <= 0) {
        error = QStringLiteral("--service, --token-file and --kiosks are required");
        return false;
    }
    if (!tools::readTokenFile(tokenFile, options.tokens, error)) {
        return false;
    }
    // run() takes the first token and computes kiosk numbers modulo the token count, so an empty
    // list must not get through.
    if (options.tokens.isEmpty()) {
        error = QStringLiteral("the token file %1 holds no token").arg(tokenFile);
        return false;
    }
    return true;
}

bool FleetSimulation::run(const FleetOptions& options, FleetReport& report, QString& error)
{
    std::unique_ptr<LogStore> store;
    std::optional<qint64> before;
    if (!options.store.isEmpty()) {
        store = LogStore::open(options.store, 1, error);
        // Counted before the first request, as the baseline for recordsStored. When the store
        // opened but the count failed, `error` may still be empty, so a message is supplied.
        before = store ? store->recordCount() : std::nullopt;
        if (!before) {
            if (error.isEmpty()) {
                error = QStringLiteral("cannot count the records of the store");
            }
            return false;
        }
    }

    const std::string url = options.serviceUrl.toStdString();
    const qint64 runStartMs = QDateTime::currentMSecsSinceEpoch();
    // Asked before the clock starts and outside timed(), so this request appears in none of the
    // figures.
    const std::optional<qint64> newestMs = newestCatalogueMs(url, options.tokens.front().toStdString());
    std::atomic<int> next{0};
    std::atomic<qint64> failed{0};
    std::atomic<qint64> retried{0};
    std::mutex failureMutex;
    std::mutex latencyMutex;
    std::vector<double> latencies;
    // A starting size only; downloads, resends and retries may push the vector past it.
    latencies.reserve(static_cast<std::size_t>(options.kiosks) * 3);

    auto kioskLoop = [&] {
        std::vector<double> mine;
        // Each fetch-and-increment gives a number to exactly one thread, so no kiosk is synced
        // twice. Threads that finish early simply take the next number.
        for (int i = next++; i < options.kiosks; i = next++) {
            const std::string token = options.tokens[i % options.tokens.size()].toStdString();
            const httplib::Headers headers{{"Token", token}};
            auto timed = [&](const char* name, auto&& request, int expected) {
                // A new client per call means each call opens its own connection, as separate
                // kiosks would; since httplib connects on the first request, that time is part of
                // the latency.
                httplib::Client client(url);
                client.set_connection_timeout(30);
                client.set_read_timeout(60);
                client.set_write_timeout(60);
                auto attempt = [&] {
                    const auto began = Clock::now();
                    auto answer = request(client);
                    // Recorded for each attempt, failed ones included. A call that needed two
                    // retries therefore adds three latencies and three requests.
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                    return answer;
                };
                auto result = attempt();
                // With 2 retries there are at most 3 attempts, made without a pause. An answer
                // below 500, such as a 404, ends the loop at once.
                for (int n = 0; n < options.retries && (!result || result->status >= 500); ++n) {
                    ++retried;
                    result = attempt();
                }
                // The last attempt alone decides, so a call that succeeds on a retry counts as
                // retried but not as failed.
                if (!result || result->status != expected) {
                    ++failed;
                    const std::string reason = std::string(name) + ": " +
                                               (result ? "HTTP " + std::to_string(result->status)
                                                       : httplib::to_string(result.error()));
                    // Unlike the atomic counters, the map is shared by the threads and needs the
                    // lock. Equal reasons such as "UploadLogFeed: HTTP 503" are counted together.
                    std::lock_guard lock(failureMutex);
                    ++report.failures[reason];
                }
            };
            // Kiosks 9, 19, 29 and so on report the older version, so the fleet shows a mix of
            // both.
            std::string reportPath = "/api/DeviceServices/CatalogueInfo?name=fleet-sim%20kiosk%20" + std::to_string(i) +
                                 "&version=" + (i % 10 == 9 ? "1.9.0" : "2.0.0");
            if (newestMs) {
                // 86400000 ms is one day, so a kiosk chosen as behind names a date exactly that
                // much before the newest.
                reportPath += "&from_ms=" + std::to_string(*newestMs - (chosen(i, options.behind) ? 86400000 : 0));
            }
            timed("CatalogueInfo", [&](httplib::Client& c) { return c.Get(reportPath, headers); }, 200);
            if (chosen(i, options.downloads)) {
                timed("DownloadSqlite",
                      [&](httplib::Client& c) { return c.Get("/api/DeviceServices/DownloadSqlite", headers); }, 200);
            }
            // Built once and outside timed(): its cost stays out of the latencies, and a resend
            // carries exactly the same bytes.
            const std::string body = dayFile(i, options.records, runStartMs);
            const int sends = chosen(i, options.resends) ? 2 : 1;
            for (int s = 0; s < sends; ++s) {
                timed("UploadLogFeed", [&](httplib::Client& c) {
                    return c.Post("/api/DeviceServices/UploadLogFeed", headers, body, "application/json");
                }, 200);
            }
        }
        // One merge per thread, so threads do not compete for this lock while they are measuring.
        std::lock_guard lock(latencyMutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
    };

    const auto began = Clock::now();
    // More threads than kiosks would find no work.
    const int threadCount = std::min(options.concurrency, options.kiosks);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(std::max(threadCount, 0)));
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(kioskLoop);
    }
    // After the joins no worker is left, so the code below reads the latencies and the report
    // without a lock.
    for (std::thread& thread : threads) {
        thread.join();
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    report.kiosks = options.kiosks;
    report.requests = static_cast<qint64>(latencies.size());
    report.failedRequests = failed;
    report.retriedRequests = retried;
    report.requestsPerSecond = report.seconds > 0 ? static_cast<double>(report.requests) / report.seconds : 0;
    report.p50Ms = percentile(latencies, 0.50);
    report.p99Ms = percentile(latencies, 0.99);
    // Counts each kiosk's file once, whether it was sent twice or its upload failed, so it is the
    // number a store without duplicates or losses should have gained.
    report.recordsSent = static_cast<qint64>(options.kiosks) * options.records;
    if (store) {
        const std::optional<qint64> after = store->recordCount();
        if (!after) {
            error = QStringLiteral("cannot count the records of the store");
            return false;
        }
        // The difference covers the whole store, so records that other clients upload during the
        // run are included.
        report.recordsStored = *after - *before;
    }
    return true;
}

QString FleetReport::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("kiosks"), kiosks);
    // Scaled, rounded and scaled back to keep three decimals: 12.3456 becomes 12346 and then
    // 12.346.
    object.insert(QStringLiteral("seconds"), qRound(seconds * 1000) / 1000.0);
    object.insert(QStringLiteral("requests"), requests);
    object.insert(QStringLiteral("failed_requests"), failedRequests);
    // Left out when there were no retries, as are "failures" without a failure and
    // "records_stored" without a store; a reader of the JSON must expect these keys to be absent.
    if (retriedRequests > 0) {
        object.insert(QStringLiteral("retried_requests"), retriedRequests);
    }
    if (!failures.empty()) {
        QJsonObject reasons;
        for (const auto& [reason, count] : failures) {
            reasons.insert(QString::fromStdString(reason), count);
        }
        object.insert(QStringLiteral("failures"), reasons);
    }
    object.insert(QStringLiteral("requests_per_second"), qRound(requestsPerSecond * 10) / 10.0);
    object.insert(QStringLiteral("p50_ms"), qRound(p50Ms * 100) / 100.0);
    object.insert(QStringLiteral("p99_ms"), qRound(p99Ms * 100) / 100.0);
    object.insert(QStringLiteral("records_sent"), recordsSent);
    if (recordsStored) {
        object.insert(QStringLiteral("records_stored"), *recordsStored);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace kivo::service
