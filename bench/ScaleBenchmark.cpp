// How the kiosk's costs grow with the catalogue: on sample catalogues of
// 3,000, 100,000 and 300,000 fragrances (made once by the sample generator
// and kept under the build folder, each with its search index), a keystroke
// on the search screen (terms of 1, 2 and 4 letters, the last letter typed
// as a key event, to the list painted), opening the search screen, opening
// a family's grid and a style's list, and the whole search of the same terms
// (what every keystroke ran before the search read page by page). Each
// figure is also given as a ratio to the same figure on 3,000 fragrances in
// the same run.

#include "bench/WidgetBenchMain.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoBaseViewController.h"
#include "search/KivoFragrancesResultsViewController.h"
#include "search/KivoSearchViewController.h"
#include "store/DatabaseHelper.h"
#include "store/FragranceList.h"
#include "store/FragranceManager.h"
#include "store/SearchIndex.h"
#include "styles/KivoStyleFragrancesViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "bench/RatioReporter.h"
#include "bench/ScaleCatalogues.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace kivo;

namespace {

const int kSizes[] = {3000, 100000, 300000};
const char* const kTerms[] = {"a", "ro", "rose"};
constexpr double kFrameMs = 16.7;
constexpr int kRepetitions = 3;

int gOpenSize = 0;

QString cataloguePath(int size)
{
    return bench::scaleCatalogue(size);
}

void useCatalogue(int size)
{
    if (gOpenSize == size) {
        return;
    }
    gOpenSize = size;
    const QString path = cataloguePath(size);
    DatabaseHelper::useFixedCatalogue(path, SearchIndex::pathFor(path));
    if (!DatabaseHelper::waitForSearchIndex(600000)) {
        std::fprintf(stderr, "kivo_scale_bench: no search index for %d fragrances\n", size);
    }
}

// Drives the search screen in a window, as the kiosk shows it.
struct Kiosk {
    Storyboard storyboard;
    KioskServices services{{&storyboard, nullptr, nullptr, {}, {}}};
    NavigationController navigation;
    KivoSearchViewController* screen = nullptr;

    Kiosk()
    {
        navigation.setAnimations(Animated::No);
        navigation.setRootViewController(std::make_unique<KivoBaseViewController>(services));
        navigation.window()->show();
    }
    void push(std::unique_ptr<ViewController> pushed)
    {
        navigation.pushViewController(std::move(pushed), Animated::No);
        navigation.finishAnimations();
        paint();
    }
    void pop()
    {
        navigation.popViewController(Animated::No);
        navigation.finishAnimations();
        QApplication::processEvents();
        // The popped screen is deleted later, which outside a running event
        // loop only an explicit delivery does: otherwise every popped screen
        // stays in the window and each push walks all of their widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void paint() { QCoreApplication::sendPostedEvents(navigation.window(), QEvent::UpdateRequest); }
};
std::unique_ptr<Kiosk> gKiosk;

std::unique_ptr<KivoSearchViewController> searchScreen()
{
    auto screen = std::make_unique<KivoSearchViewController>(gKiosk->services);
    screen->setSearchMode(SearchMode::Fragrance);
    return screen;
}

void keystroke(benchmark::State& state, int size, const QString& term)
{
    useCatalogue(size);
    auto owned = searchScreen();
    KivoSearchViewController* screen = owned.get();
    gKiosk->push(std::move(owned));
    TextField* field = screen->searchTextField();
    const QChar last = term.back();
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(term.chopped(1));
        screen->searchTextUpdated();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        state.ResumeTiming();
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key(last.toUpper().unicode()), QString(last), Qt::NoModifier);
        gKiosk->paint();
    }
    state.counters["rows read"] = static_cast<double>(screen->results().size());
    gKiosk->pop();
}

void wholeSearch(benchmark::State& state, int size, const QString& term)
{
    useCatalogue(size);
    FragranceManager manager;
    size_t rows = 0;
    for (auto _ : state) {
        const QList<FragrancePtr> found = manager.findFragrancesForSearchTerm(term, QStringLiteral("en"));
        rows = static_cast<size_t>(found.size());
        state.PauseTiming();
        // Letting the records go is not part of the keystroke's frame.
        { QList<FragrancePtr> gone = found; Q_UNUSED(gone); }
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void openSearch(benchmark::State& state, int size)
{
    useCatalogue(size);
    for (auto _ : state) {
        gKiosk->push(searchScreen());
        state.PauseTiming();
        gKiosk->pop();
        state.ResumeTiming();
    }
}

void openGrid(benchmark::State& state, int size)
{
    useCatalogue(size);
    Family family;
    family.familyId = 1;
    size_t tiles = 0;
    for (auto _ : state) {
        auto grid = std::make_unique<KivoFragrancesResultsViewController>(gKiosk->services);
        // As the wheel, the details page and the not-stocked page hand it on:
        // the family's list, read as its tiles come into view.
        const FragranceList fragrances = FragranceList::ofFamily(gKiosk->services.catalogue().fragrances, family, QStringLiteral("en"));
        grid->setFragranceList(fragrances);
        gKiosk->push(std::move(grid));
        tiles = static_cast<size_t>(fragrances.size());
        state.PauseTiming();
        gKiosk->pop();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}

void openStyle(benchmark::State& state, int size)
{
    useCatalogue(size);
    FragranceStyle style;
    style.styleId = 1;
    size_t tiles = 0;
    for (auto _ : state) {
        auto screen = std::make_unique<KivoStyleFragrancesViewController>(gKiosk->services);
        // As the style grid hands it: the style's list, read as its tiles come into view.
        const FragranceList fragrances =
            FragranceList::ofStyle(gKiosk->services.catalogue().fragrances, style, QStringLiteral("en"));
        screen->setStyle(std::make_shared<FragranceStyle>(style));
        screen->setFragranceList(fragrances);
        gKiosk->push(std::move(screen));
        tiles = static_cast<size_t>(fragrances.size());
        state.PauseTiming();
        gKiosk->pop();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}

std::string caseName(const std::string& what, int size)
{
    return what + "/" + std::to_string(size);
}

template <typename Run>
void add(const std::string& name, Run run)
{
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LanguageUtil::setProcessLanguage(QStringLiteral("en"));

    // The catalogues are made once and kept beside the build's programs.
    for (const int size : kSizes) {
        if (cataloguePath(size).isEmpty()) {
            return 1;
        }
    }
    gKiosk = std::make_unique<Kiosk>();

    std::vector<std::string> measures;
    for (const char* term : kTerms) {
        const QString t = QString::fromUtf8(term);
        const std::string letters = std::to_string(t.size()) + (t.size() == 1 ? " letter" : " letters");
        measures.push_back("keystroke, " + letters);
        measures.push_back("whole search, " + letters);
        for (const int size : kSizes) {
            add(caseName(measures[measures.size() - 2], size), [=](benchmark::State& s) { keystroke(s, size, t); });
            add(caseName(measures.back(), size), [=](benchmark::State& s) { wholeSearch(s, size, t); });
        }
    }
    measures.push_back("opening the search screen");
    measures.push_back("opening a family's grid");
    measures.push_back("opening a style's list");
    for (const int size : kSizes) {
        add(caseName("opening the search screen", size), [=](benchmark::State& s) { openSearch(s, size); });
        add(caseName("opening a family's grid", size), [=](benchmark::State& s) { openGrid(s, size); });
        add(caseName("opening a style's list", size), [=](benchmark::State& s) { openStyle(s, size); });
    }

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    gKiosk.reset();
    DatabaseHelper::useFixedCatalogue({});

    std::printf("\n%-28s", "measure (ms; ratio to 3000)");
    for (const int size : kSizes) {
        std::printf(" %18d", size);
    }
    std::printf("\n");
    for (const std::string& measure : measures) {
        const auto floor = reporter.times.find(caseName(measure, kSizes[0]));
        if (floor == reporter.times.end()) {
            continue;  // filtered out
        }
        std::printf("%-28s", measure.c_str());
        bool inFrame = true;
        for (const int size : kSizes) {
            const auto time = reporter.times.find(caseName(measure, size));
            if (time == reporter.times.end()) {
                std::printf(" %18s", "-");
                continue;
            }
            std::printf(" %9.2f (%5.2fx)", time->second, time->second / floor->second);
            inFrame = inFrame && time->second <= kFrameMs;
        }
        const bool before = measure.rfind("whole search", 0) == 0;
        std::printf("%s\n", before ? "  (before: the whole search)" : inFrame ? "  within a frame" : "  over a frame");
    }
    benchmark::Shutdown();
    return 0;
}
