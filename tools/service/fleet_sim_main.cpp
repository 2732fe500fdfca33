// kivo-fleet-sim: a fleet of simulated kiosks doing their morning sync against
// a running kivo-service, to measure what the service holds.

#include "tools/common/CommandLine.h"
#include "tools/service/FleetSimulation.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kivo::service::FleetOptions options;
    if (const auto status = kivo::tools::readCommandLine("kivo-fleet-sim", options,
                                                         kivo::service::FleetSimulation::parseOptions,
                                                         kivo::service::FleetSimulation::usage())) {
        return *status;
    }
    std::fprintf(stderr, "kivo-fleet-sim: %d kiosks, %d at a time, %d records each, against %s\n", options.kiosks,
                 options.concurrency, options.records, qUtf8Printable(options.serviceUrl));
    kivo::service::FleetReport report;
    QString error;
    if (!kivo::service::FleetSimulation::run(options, report, error)) {
        std::fprintf(stderr, "kivo-fleet-sim: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(report.toJson()));
    for (const auto& [reason, count] : report.failures) {
        std::fprintf(stderr, "kivo-fleet-sim: %lld requests failed: %s\n", static_cast<long long>(count),
                     reason.c_str());
    }
    // Failed requests, or a store that did not keep every record exactly
    // once, make the run a failure for scripts that check the status.
    const bool complete = report.failedRequests == 0 &&
                          (!report.recordsStored || *report.recordsStored == report.recordsSent);
    return complete ? 0 : 1;
}
