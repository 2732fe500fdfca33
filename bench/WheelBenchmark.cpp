// kivo_wheel_bench: the cost of the wheel's glide.
//
// BM_WheelFloor repaints the wheel's area with the pre-rendered wheel picture
// drawn once, turned a little further each time: the floor. BM_GlideTick is
// one tick of a glide as the kiosk runs it: the engine's step (the wheel's
// and every item's transform) and the repaint of the wheel's area, wheel,
// thirteen items and the enlargement included. BM_FastSwipeGlide is a whole
// fast swipe and its glide, tick by tick, and reports its number of ticks and
// its slowest tick. The ratio of a tick to the floor is printed at the end.
// The wheel's diagnostic lines are switched off, as they would go to a
// terminal here.
#include "bench/WidgetBenchMain.h"
#include "platform/ui/Image.h"
#include "wheel/WheelScreenConfiguration.h"
#include "wheel/WheelScrollViewManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace kivo;

namespace {

// The wheel as the wheel screen places it, in a shown window on the
// offscreen platform, on a clock the benchmark moves.
struct Rig {
    Rig()
    {
        top.resize(1024, 321);
        wheel = new WheelScrollViewManager(&top, [this] { return now; });
        wheel->configuration() = wheelScreenConfiguration(1024, 704);
        wheel->setGeometry(0, 0, 1024, 321);
        wheel->setWheelOrigin(QPointF(302, 11));
        wheel->loadView();
        top.show();
        QCoreApplication::processEvents();
        wheel->finishAnimations();
        wheel->repaint();
    }

    QPointF at(double degrees) const
    {
        const double a = degrees * M_PI / 180.0;
        return QPointF(150 + 120 * std::cos(a), 150 + 120 * std::sin(a));
    }

    // A fast swipe of 60 degrees counter-clockwise in a tenth of a second.
    void swipe()
    {
        WheelRotationEngine& e = wheel->engine();
        e.touchesBegan(at(30), 1);
        for (int i = 1; i <= 10; ++i) {
            now += 0.01;
            e.touchesMoved(at(30 - 6 * i));
        }
        e.touchesEnded(at(-30), 0);
    }

    void tick()
    {
        now += WheelRotationEngine::kGlideInterval;
        wheel->engine().glideTick();
        wheel->finishAnimations();
        wheel->repaint(wheel->wheelArea());
    }

    QWidget top;
    WheelScrollViewManager* wheel = nullptr;
    double now = 1.8e9;
};

// A widget that draws the pre-rendered wheel picture once, turned.
class FloorWidget : public QWidget {
public:
    explicit FloorWidget(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        const qreal ratio = devicePixelRatioF();
        pixmap_ = Image::rendered(QStringLiteral("fragrancewheel"), Image::naturalSize("fragrancewheel") * ratio);
        pixmap_.setDevicePixelRatio(ratio);
    }
    double angle = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().window());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(452, 161);
        painter.rotate(angle);
        painter.translate(-150, -150);
        painter.drawPixmap(QRectF(0, 0, 300, 300), pixmap_, QRectF());
    }

private:
    QPixmap pixmap_;
};

void BM_WheelFloor(benchmark::State& state)
{
    Rig rig;
    auto* floor = new FloorWidget(&rig.top);
    floor->setGeometry(0, 0, 1024, 321);
    floor->show();
    floor->raise();
    const QRect area = rig.wheel->wheelArea();
    for (auto _ : state) {
        floor->angle += 0.5;
        floor->repaint(area);
    }
}
BENCHMARK(BM_WheelFloor);

void BM_GlideTick(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        if (!rig.wheel->isGliding()) {
            state.PauseTiming();
            rig.swipe();
            state.ResumeTiming();
        }
        rig.tick();
    }
}
BENCHMARK(BM_GlideTick);

void BM_FastSwipeGlide(benchmark::State& state)
{
    Rig rig;
    double slowest = 0;
    double ticks = 0;
    for (auto _ : state) {
        rig.swipe();
        int n = 0;
        while (rig.wheel->isGliding() && n < 10000) {
            const auto start = std::chrono::steady_clock::now();
            rig.tick();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                  .count();
            slowest = std::max(slowest, ms);
            ++n;
        }
        ticks = n;
    }
    state.counters["ticks"] = ticks;
    state.counters["slowest_tick_ms"] = slowest;
}
BENCHMARK(BM_FastSwipeGlide)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(
        argc, argv, [] { QLoggingCategory::setFilterRules(QStringLiteral("kivo.wheel.debug=false")); },
        [](const bench::RunTimes& times) {
            const auto floor = times.find("BM_WheelFloor");
            const auto tick = times.find("BM_GlideTick");
            if (floor != times.end() && tick != times.end()) {
                std::printf("glide tick %.3f ms, %.2f x the floor of drawing the wheel once (%.3f ms); "
                            "aim: at most 2 ms\n",
                            tick->second / 1e6, tick->second / floor->second, floor->second / 1e6);
            }
        });
}
