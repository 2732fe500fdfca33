#pragma once

// The main of a benchmark program that needs widgets: a QApplication on Qt's
// offscreen platform (unless QT_QPA_PLATFORM names another), the console
// report, and then `summary` with the adjusted real time of every run by
// name, in nanoseconds, to print the program's ratios.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kivo::bench {

using RunTimes = std::map<std::string, double>;

// Widgets on Qt's offscreen platform, unless QT_QPA_PLATFORM names another;
// called before the QApplication is made.
inline void useOffscreenUnlessNamed()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

class RunTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.iterations > 0) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    RunTimes times;
};

inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& setUp,
                               const std::function<void(const RunTimes&)>& summary)
{
    useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    if (setUp) {
        setUp();
    }
    benchmark::Initialize(&argc, argv);
    RunTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (summary) {
        summary(reporter.times);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace kivo::bench
