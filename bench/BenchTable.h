#pragma once

// The rows of the table that `make bench` prints at the end: each benchmark
// program adds its measures, as ratios to a floor measured in the same run,
// with the aim each should meet. Rows go to the file named by KIVO_BENCH_ROWS
// (scripts/bench collects them); without it they are printed at once.

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <string>

namespace kivo::bench {

// `now` is the measured ratio, `aim` the ratio to stay at or under, `unit`
// what the ratio counts ("x" against a floor, " frames" against one frame).
inline void addRow(const std::string& measure, double now, double aim, const char* unit = "x")
{
    // qgetenv, unlike std::getenv, is safe beside threads that are still running.
    const QByteArray path = qgetenv("KIVO_BENCH_ROWS");
    FILE* out = !path.isEmpty() ? std::fopen(path.constData(), "a") : stdout;
    if (out == nullptr) {
        out = stdout;
    }
    std::fprintf(out, "%s\t%.2f%s\tat most %.2g%s\t%s\n", measure.c_str(), now, unit, aim, unit,
                 now <= aim ? "met" : "not met");
    if (out != stdout) {
        std::fclose(out);
    }
}

}  // namespace kivo::bench
