// A keystroke on the search screen, from the key press (an on-screen key or a
// key event) to the updated list painted, on the bundled catalogue and on a
// generated 20,000-fragrance one, against the query alone measured in the
// same run (the screen's first page of FragranceManager's search for the
// same term, read after the page of the term less its last letter, as
// typing reads it). Prints the ratio of each case at the end.

#include "bench/BenchCatalogue.h"
#include "bench/WidgetBenchMain.h"
#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoBaseViewController.h"
#include "search/KivoSearchViewController.h"
#include "store/DatabaseHelper.h"
#include "store/FragranceManager.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace kivo;

namespace {

enum class Input { OnScreenKey, KeyEvent };

const char* const kCatalogues[] = {"bundled", "20000"};
const char* const kTerms[] = {"a", "ro", "ros", "rose"};
constexpr double kAimRatio = 1.3;
constexpr double kFrameMs = 16.7;
constexpr int kRepetitions = 3;

// Each catalogue with the place of its search index, as the kiosk keeps one.
struct Catalogue {
    QString path;
    QString searchIndex;
};
std::map<std::string, Catalogue> gCatalogues;
QString gOpenCatalogue;

// Counts the paints of the list, so a case can show that every keystroke
// reached the screen.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Kiosk {
    Storyboard storyboard;
    KioskServices services{{&storyboard, nullptr, nullptr, {}, {}}};
    NavigationController navigation;
    KivoSearchViewController* screen = nullptr;
    PaintCounter paints;
};
std::unique_ptr<Kiosk> gKiosk;

void useCatalogue(const std::string& name)
{
    const Catalogue& wanted = gCatalogues.at(name);
    if (gOpenCatalogue != wanted.path) {
        gOpenCatalogue = wanted.path;
        DatabaseHelper::useFixedCatalogue(wanted.path, wanted.searchIndex);
        // The searches as the kiosk runs them: through the index, once built.
        if (!DatabaseHelper::waitForSearchIndex(600000)) {
            std::fprintf(stderr, "kivo_keystroke_bench: no search index for the %s catalogue\n", name.c_str());
        }
        // A fresh screen for the catalogue, as a customer would open it.
        gKiosk.reset();
    }
    if (!gKiosk) {
        gKiosk = std::make_unique<Kiosk>();
        gKiosk->navigation.setAnimations(Animated::No);
        gKiosk->navigation.setRootViewController(std::make_unique<KivoBaseViewController>(gKiosk->services));
        auto screen = std::make_unique<KivoSearchViewController>(gKiosk->services);
        screen->setSearchMode(SearchMode::Fragrance);
        gKiosk->screen = screen.get();
        gKiosk->navigation.window()->show();
        gKiosk->navigation.pushViewController(std::move(screen), Animated::No);
        gKiosk->navigation.finishAnimations();
        gKiosk->screen->resultsTableView()->viewport()->installEventFilter(&gKiosk->paints);
        QApplication::processEvents();
    }
}

// Delivers what the keystroke left for the event loop.
void paintPending()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Paints what the keystroke changed, as the next frame does: the window's
// pending update, with the list in it.
void paintFrame()
{
    QCoreApplication::sendPostedEvents(gKiosk->navigation.window(), QEvent::UpdateRequest);
}

void keystrokeBenchmark(benchmark::State& state, const std::string& catalogue, const QString& term, Input input)
{
    useCatalogue(catalogue);
    KivoSearchViewController* screen = gKiosk->screen;
    TextField* field = screen->searchTextField();
    const QString prefix = term.chopped(1);
    const QChar last = term.back();
    KeyboardKey* key = Keyboard::existingFor(field)->key(KeyboardLayout::keyName(last));
    if (key == nullptr) {
        state.SkipWithError("no on-screen key for the term's last letter");
        return;
    }
    const int code = last.toUpper().unicode();
    size_t rows = 0;
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(prefix);
        screen->searchTextUpdated();
        paintPending();
        const int before = gKiosk->paints.paints;
        state.ResumeTiming();

        if (input == Input::OnScreenKey) {
            key->click();
        } else {
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key(code), QString(last), Qt::NoModifier);
        }
        paintFrame();

        state.PauseTiming();
        rows = static_cast<size_t>(screen->results().size());
        paints += gKiosk->paints.paints - before;
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}

// The screen's first page of rows for `term` (pages are read until one
// holds a row, as the screen reads them).
SearchPage<Fragrance> firstPage(FragranceManager& manager, const QString& term, const QString& language)
{
    SearchPage<Fragrance> page;
    do {
        page = manager.findFragrancesForSearchTermFrom(term, language, page.next,
                                                       KivoSearchViewController::kSearchPageRows);
    } while (page.rows.isEmpty() && !page.atEnd);
    return page;
}

// The query the keystroke runs, alone: the search screen's first page of
// rows for the whole term, read as typing reads it, right after the page of
// the term less its last letter (untimed, as the keystroke case sets the
// screen up with that text untimed). The whole search is not the floor: the
// screen never runs it, and a one-letter term's whole search reads far more
// rows than the keystroke does. Nor is the same page read over and over:
// that keeps the one query's statement and pages hot in a way no keystroke
// finds them.
void queryBenchmark(benchmark::State& state, const std::string& catalogue, const QString& term)
{
    useCatalogue(catalogue);
    FragranceManager manager;
    const QString language = LanguageUtil::userLanguage();
    const QString prefix = term.chopped(1);
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(firstPage(manager, prefix, language).rows.constData());
        state.ResumeTiming();
        SearchPage<Fragrance> page = firstPage(manager, term, language);
        // Letting go of the records is not timed here either, as the
        // keystroke lets go of the previous rows after its frame.
        state.PauseTiming();
        rows = static_cast<size_t>(page.rows.size());
        benchmark::DoNotOptimize(page.rows.constData());
        page.rows.clear();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

std::string caseName(const char* catalogue, const char* term)
{
    return std::string(catalogue) + "/\"" + term + "\"";
}


}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LanguageUtil::setProcessLanguage(QStringLiteral("en"));

    const QString bundled = Bundle::pathForResource(QStringLiteral("perfume_database"), QStringLiteral("sqlite"));
    if (bundled.isEmpty()) {
        std::fprintf(stderr, "kivo_keystroke_bench: no bundled catalogue beside the program\n");
        return 1;
    }
    QTemporaryDir dir;
    gCatalogues["bundled"] = {bundled, dir.filePath(QStringLiteral("bundled-search"))};
    const QString generated = dir.filePath(QStringLiteral("bench_20000.sqlite"));
    if (!dir.isValid() || !bench::writeBenchCatalogue(generated, 20000)) {
        std::fprintf(stderr, "kivo_keystroke_bench: could not write the 20000-fragrance catalogue\n");
        return 1;
    }
    gCatalogues["20000"] = {generated, generated + QStringLiteral("-search")};

    for (const char* catalogue : kCatalogues) {
        for (const char* term : kTerms) {
            const QString t = QString::fromUtf8(term);
            const std::string c = catalogue;
            const std::string name = caseName(catalogue, term);
            benchmark::RegisterBenchmark(("query/" + name).c_str(),
                                         [=](benchmark::State& s) { queryBenchmark(s, c, t); })
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(("key/" + name).c_str(),
                                         [=](benchmark::State& s) { keystrokeBenchmark(s, c, t, Input::OnScreenKey); })
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(("event/" + name).c_str(),
                                         [=](benchmark::State& s) { keystrokeBenchmark(s, c, t, Input::KeyEvent); })
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
        }
    }

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    gKiosk.reset();
    DatabaseHelper::useFixedCatalogue({});

    std::printf("\n%-18s %10s %14s %8s %14s %8s\n", "case", "query ms", "on-screen ms", "ratio", "key event ms",
                "ratio");
    bool metAims = true;
    for (const char* catalogue : kCatalogues) {
        for (const char* term : kTerms) {
            const std::string name = caseName(catalogue, term);
            const auto query = reporter.times.find("query/" + name);
            const auto key = reporter.times.find("key/" + name);
            const auto event = reporter.times.find("event/" + name);
            if (query == reporter.times.end() || key == reporter.times.end() || event == reporter.times.end()) {
                continue;  // filtered out with --benchmark_filter
            }
            const double keyRatio = key->second / query->second;
            const double eventRatio = event->second / query->second;
            const bool inFrame = std::string(catalogue) != "bundled" || std::strlen(term) < 2 ||
                                 (key->second <= kFrameMs && event->second <= kFrameMs);
            const bool met = keyRatio <= kAimRatio && eventRatio <= kAimRatio && inFrame;
            metAims = metAims && met;
            std::printf("%-18s %10.3f %14.3f %7.2fx %14.3f %7.2fx%s%s\n", name.c_str(), query->second, key->second,
                        keyRatio, event->second, eventRatio, keyRatio > kAimRatio || eventRatio > kAimRatio
                                                                 ? "  above 1.3x" : "",
                        inFrame ? "" : "  over a frame");
        }
    }
    std::printf("aims (at most %.1fx the query; bundled keystrokes of two or more letters within %.1f ms): %s\n",
                kAimRatio, kFrameMs, metAims ? "met" : "not met");
    benchmark::Shutdown();
    return 0;
}
