#pragma once

// The console output of Google Benchmark, plus each case's time per
// iteration in milliseconds, so a program can print its ratios to a floor
// measured in the same run. With repetitions, the median stands for the case.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kivo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && times.count(run.run_name.function_name) == 0;
            if ((median || single) && !run.error_occurred) {
                const double ms = run.GetAdjustedRealTime() *
                                  (run.time_unit == benchmark::kMillisecond ? 1.0
                                   : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                   : run.time_unit == benchmark::kNanosecond ? 1e-6
                                                                              : 1e3);
                times[run.run_name.function_name] = ms;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Milliseconds per iteration, by case name.
    std::map<std::string, double> times;
};

}  // namespace kivo::bench
