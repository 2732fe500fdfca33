#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

namespace kivo::service {

struct FleetOptions {
    QString serviceUrl;      // "http://127.0.0.1:8080"
    QStringList tokens;      // kiosk i sends tokens[i % size]
    int kiosks = 0;
    int concurrency = 50;
    int records = 200;
    double downloads = 0.0;  // the share of kiosks that also download the catalogue
    double resends = 0.02;   // the share of kiosks that send their day file twice
    double behind = 0.0;     // the share of kiosks whose catalogue is a day older than the service's
    int retries = 0;         // further attempts at a request that failed (no answer, or a 5xx)
    QString store;           // the service's store, to count what it kept
};

struct FleetReport {
    int kiosks = 0;
    double seconds = 0;
    qint64 requests = 0;
    qint64 failedRequests = 0;  // failed after every attempt
    qint64 retriedRequests = 0; // attempts after a failed one
    // Why requests failed, each reason with its count: "<request>: HTTP 401",
    // "<request>: Connection" (the client library's name for the error).
    std::map<std::string, qint64> failures;
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    qint64 recordsSent = 0;             // distinct records, each once
    std::optional<qint64> recordsStored;  // what the store gained during the run
    QString toJson() const;
};

// Simulates a fleet of kiosks doing their morning sync against a running
// service: each asks for the update report, some download the catalogue, and
// each uploads one day file of its own records; a few send theirs a second
// time, as a kiosk does when the answer to its upload was lost. Every
// simulated day file differs from every other (and from earlier runs), so
// the store must end up with each record exactly once. Each kiosk's update
// report names it ("fleet-sim kiosk N", a version and its catalogue's date),
// as a kiosk does for the fleet page.
class FleetSimulation {
public:
    static bool parseOptions(const QStringList& arguments, FleetOptions& options, QString& error, bool& help);
    static QString usage();
    // Runs the fleet; false with `error` set when the store cannot be read.
    static bool run(const FleetOptions& options, FleetReport& report, QString& error);
};

}  // namespace kivo::service
