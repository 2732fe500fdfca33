// A keypad key, from the press to the focus ring painted round the next
// element and its description queued for speech (written to a speech file),
// against a plain repaint of the same screen measured in the same run.

#include "bench/BenchTable.h"
#include "bench/RatioReporter.h"
#include "bench/WidgetBenchMain.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/SpeechService.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/KeypadNavigator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace kivo;

namespace {

constexpr double kAimRatio = 3.0;

// A screen of twenty labelled buttons in a grid, like the home screen's.
class ButtonScreen : public ViewController {
protected:
    void loadView() override
    {
        auto* root = new QWidget;
        auto* grid = new QGridLayout(root);
        for (int i = 0; i < 20; ++i) {
            // Five to a row: button 7 lands in row 1, column 2.
            grid->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i), root), i / 5, i % 5);
        }
        setView(root);
    }
};

// Members are destroyed in reverse order, which the order here relies on: the navigator goes
// before the speech service and the navigation it was given, and the folder holding the speech
// file goes last.
struct Kiosk {
    QTemporaryDir dir;
    NavigationController navigation;
    std::unique_ptr<SpeechService> speech;
    std::unique_ptr<KeypadNavigator> navigator;
};
std::unique_ptr<Kiosk> gKiosk;

void paintFrame()
{
    // Delivers just the window's pending update request, so the paint happens inside the timed
    // loop without running other queued events.
    QCoreApplication::sendPostedEvents(gKiosk->navigation.window(), QEvent::UpdateRequest);
}

void repaintFloor(benchmark::State& state)
{
    QWidget* screen = gKiosk->navigation.topViewController()->view();
    for (auto _ : state) {
        // Marks the screen dirty; without it there would be no update request for paintFrame() to
        // deliver.
        screen->update();
        paintFrame();
    }
}

void keypadKey(benchmark::State& state)
{
    // Leaves out the paints made before the loop. The counter divides the rest by the iterations:
    // 500 new paints in 500 keys read as 1, a sign that the keys timed did get their ring painted.
    const quint64 before = gKiosk->navigator->ring()->paintCount();
    for (auto _ : state) {
        gKiosk->navigator->handleKey(Qt::Key_Right);
        paintFrame();
    }
    state.counters["ring paints"] = benchmark::Counter(
        static_cast<double>(gKiosk->navigator->ring()->paintCount() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this comes first.
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LanguageUtil::setProcessLanguage(QStringLiteral("en"));

    gKiosk = std::make_unique<Kiosk>();
    gKiosk->navigation.setAnimations(Animated::No);
    gKiosk->navigation.setRootViewController(std::make_unique<ButtonScreen>());
    gKiosk->navigation.window()->show();
    gKiosk->speech = std::make_unique<SpeechService>(gKiosk->dir.filePath(QStringLiteral("speech.txt")));
    gKiosk->navigator = std::make_unique<KeypadNavigator>(&gKiosk->navigation, gKiosk->speech.get());
    gKiosk->navigator->startAccessibleMode();
    // Works off the events from showing the window and starting accessible mode, so that they
    // don't fall into the first timed round.
    QApplication::processEvents();

    benchmark::RegisterBenchmark("repaint", repaintFloor)->Unit(benchmark::kMicrosecond)->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("keypad key", keypadKey)->Unit(benchmark::kMicrosecond)->Repetitions(3)
        ->ReportAggregatesOnly(true);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto floor = reporter.times.find("repaint");
    const auto key = reporter.times.find("keypad key");
    // A benchmark filter on the command line can leave either one out, and a floor of zero would
    // spoil the division.
    if (floor != reporter.times.end() && key != reporter.times.end() && floor->second > 0) {
        const double ratio = key->second / floor->second;
        std::printf("\nkeypad key (ring painted, speech queued) %.3f ms, plain repaint %.3f ms: %.2fx (aim %.1fx)\n",
                    key->second, floor->second, ratio, kAimRatio);
        bench::addRow("keypad key / repaint", ratio, kAimRatio);
    }
    // The global would otherwise outlive main's QApplication, and widgets must be gone before it.
    gKiosk.reset();
    benchmark::Shutdown();
    return 0;
}
