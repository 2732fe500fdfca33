// The kiosk's start-up, its first transition and its memory, each against a
// floor measured in the same run:
// - cold start to the intro (a fresh documents folder: the bundled catalogue
//   is installed) and warm start to the intro (the same folder again), from
//   starting the process to the driver's first answer, against the one-label
//   program (kivo_floor_label) from its start to its "ready";
// - intro to home: the main thread's processor time from the tap on the start
//   button to the home screen laid out, in frames of 16.7 ms;
// - memory: the resident size of the kiosk idle on its home screen against
//   that of the one-label program.
// Every program runs on the offscreen platform, so no display is needed.
#include "shell/KioskApplication.h"
#include "shell/KioskOptions.h"
#include "home/KivoHomeViewController.h"
#include "bench/BenchTable.h"
#include "bench/ResidentSize.h"
#include "platform/core/Bundle.h"
#include "platform/core/Documents.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace kivo;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kRepetitions = 5;

QTemporaryDir* gScratch = nullptr;
int gColdRuns = 0;

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("KIVO_DATA_DIR"));
    return env;
}

// Starts `program` and waits for its first line of output; the time taken,
// in seconds, or a negative number when it did not answer. The process is
// left running for the caller to end.
double timeToFirstLine(QProcess& process, const QString& program, const QStringList& arguments,
                       const QByteArray& input)
{
    process.setProcessEnvironment(offscreen());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        return -1;
    }
    process.write(input);
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000)) {
            return -1;
        }
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void endProcess(QProcess& process, const QByteArray& lastWords)
{
    process.write(lastWords);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void BM_FloorStart(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess floor;
        const double seconds = timeToFirstLine(floor, QStringLiteral(KIVO_FLOOR_PROGRAM), {}, {});
        endProcess(floor, "\n");
        if (seconds < 0) {
            state.SkipWithError("the one-label program did not start");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void kioskStart(benchmark::State& state, bool cold)
{
    const QString warmFolder = gScratch->filePath(QStringLiteral("warm"));
    for (auto _ : state) {
        const QString documents =
            cold ? gScratch->filePath(QStringLiteral("cold-%1").arg(gColdRuns++)) : warmFolder;
        QProcess kivo;
        const double seconds = timeToFirstLine(kivo, QStringLiteral(KIVO_PROGRAM),
                                               {QStringLiteral("--drive"), QStringLiteral("--data-dir"), documents},
                                               "dump\n");
        endProcess(kivo, "quit\n");
        if (seconds < 0) {
            state.SkipWithError("the kiosk did not answer");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ColdStartToIntro(benchmark::State& state)
{
    kioskStart(state, true);
}

void BM_WarmStartToIntro(benchmark::State& state)
{
    kioskStart(state, false);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The kiosk in this process, launched once for the transition benchmark.
KioskApplication* gKiosk = nullptr;

void BM_IntroToHome(benchmark::State& state)
{
    NavigationController* navigation = gKiosk->navigationController();
    for (auto _ : state) {
        navigation->popToRootViewController(Animated::No);
        QCoreApplication::processEvents();
        auto* start = navigation->topViewController()->view()->findChild<QAbstractButton*>(QStringLiteral("goButton"));
        if (start == nullptr) {
            state.SkipWithError("no start button on the intro");
            return;
        }
        const double before = threadCpuSeconds();
        start->click();
        // Laid out: the posted layout requests of the new screen handled.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double spent = threadCpuSeconds() - before;
        if (qobject_cast<KivoHomeViewController*>(navigation->topViewController()) == nullptr) {
            state.SkipWithError("the start button did not open the home screen");
            return;
        }
        state.SetIterationTime(spent);
    }
}

// Keeps the medians of the repeated runs, by benchmark name.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    bool failed = false;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed = true;
            }
            if (run.aggregate_name == "median") {
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;  // reported in ms
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The in-process kiosk's own lines would bury the results.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "kivo.*.info=false");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "kivo_kiosk_bench: no temporary folder\n");
        return 1;
    }
    gScratch = &scratch;

    // The warm folder gets its catalogue from one cold start first.
    {
        QProcess kivo;
        const double seconds = timeToFirstLine(
            kivo, QStringLiteral(KIVO_PROGRAM),
            {QStringLiteral("--drive"), QStringLiteral("--data-dir"), scratch.filePath(QStringLiteral("warm"))},
            "dump\n");
        endProcess(kivo, "quit\n");
        if (seconds < 0) {
            std::fprintf(stderr, "kivo_kiosk_bench: the kiosk does not start\n");
            return 1;
        }
    }

    // Memory, once each: the kiosk idle on its home screen, the label idle.
    long kioskKb = -1;
    long floorKb = -1;
    {
        QProcess kivo;
        timeToFirstLine(kivo, QStringLiteral(KIVO_PROGRAM),
                        {QStringLiteral("--drive"), QStringLiteral("--data-dir"), scratch.filePath(QStringLiteral("warm"))},
                        "tap goButton\nwait 2000\n");
        // The tap's answer is in; the wait's answer comes after two idle
        // seconds on the home screen.
        kivo.readLine();
        while (!kivo.canReadLine() && kivo.waitForReadyRead(10000)) {
        }
        kioskKb = bench::residentKiB(kivo.processId());
        endProcess(kivo, "quit\n");
        QProcess floor;
        timeToFirstLine(floor, QStringLiteral(KIVO_FLOOR_PROGRAM), {}, {});
        QThread::msleep(500);
        floorKb = bench::residentKiB(floor.processId());
        endProcess(floor, "\n");
    }

    // The transition runs in this process, on the built bundle.
    Bundle::setResourcePath(QStringLiteral(KIVO_BUNDLE_DIR));
    Documents::setPath(scratch.filePath(QStringLiteral("in-process")));
    KioskOptions options;
    KioskApplication kiosk(options);
    kiosk.launch(true);
    kiosk.navigationController()->setAnimations(Animated::No);
    QCoreApplication::processEvents();
    gKiosk = &kiosk;

    for (auto* benchmark : {benchmark::RegisterBenchmark("BM_FloorStart", BM_FloorStart),
                            benchmark::RegisterBenchmark("BM_ColdStartToIntro", BM_ColdStartToIntro),
                            benchmark::RegisterBenchmark("BM_WarmStartToIntro", BM_WarmStartToIntro)}) {
        benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("BM_IntroToHome", BM_IntroToHome)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kiosk.shutdown();

    const auto& s = reporter.seconds;
    const auto has = [&](const char* name) { return s.count(name) > 0 && s.at(name) > 0; };
    if (has("BM_FloorStart") && has("BM_ColdStartToIntro")) {
        bench::addRow("cold start to the intro vs a one-label Qt program", s.at("BM_ColdStartToIntro") / s.at("BM_FloorStart"), 2.0);
    }
    if (has("BM_FloorStart") && has("BM_WarmStartToIntro")) {
        bench::addRow("warm start to the intro vs the same", s.at("BM_WarmStartToIntro") / s.at("BM_FloorStart"), 1.5);
    }
    if (has("BM_IntroToHome")) {
        bench::addRow("intro to home (tap to laid-out screen, CPU) vs one 16.7 ms frame",
                      s.at("BM_IntroToHome") * 1e3 / kFrameMs, 0.5, " frames");
    }
    if (kioskKb > 0 && floorKb > 0) {
        bench::addRow("memory of the kiosk idle on home vs the one-label program",
                      static_cast<double>(kioskKb) / static_cast<double>(floorKb), 1.6);
        std::printf("resident: kiosk on home %ld kB, one-label program %ld kB\n", kioskKb, floorKb);
    }
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
