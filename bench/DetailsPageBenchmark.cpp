// Opening a fragrance's details page, from the tap to the laid-out page, on
// the bundled sample catalogue: a fragrance with notes and at least twelve
// recommendations; once re-binding the view tree a closed page left, once
// building a tree of its own. The floor, measured in the same run, is the
// page's own catalogue queries alone; the table at the end gives the ratios.
#include "bench/BenchTable.h"
#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/PresentationScreens.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoBaseViewController.h"
#include "search/SearchScreens.h"
#include "store/BrandManager.h"
#include "store/DatabaseHelper.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/NoteManager.h"
#include "store/PyramidFragranceLinkManager.h"
#include "store/PyramidManager.h"
#include "store/RecommendationManager.h"
#include "store/StoryManager.h"
#include "store/StyleManager.h"

#include <QApplication>

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace kivo;

constexpr double kAimRatio = 3.0;
constexpr double kAimPageMs = 50.0;

FragrancePtr gFragrance;
// The services the screens are made with, owned by main().
KioskServices* gServices = nullptr;

// The page's own queries, in the order the page asks them.
void pageQueries(const Fragrance& fragrance)
{
    const QString language = LanguageUtil::userLanguage();
    benchmark::DoNotOptimize(BrandManager().findBrand(fragrance.brandId, language));
    benchmark::DoNotOptimize(StyleManager().styleForFragrance(fragrance));
    benchmark::DoNotOptimize(NoteManager().findNote(fragrance.noteId, language));
    benchmark::DoNotOptimize(BrandManager().findBrand(fragrance.brandId, language));
    benchmark::DoNotOptimize(StoryManager().findStory(fragrance.storyId, language));
    benchmark::DoNotOptimize(FamilyManager().findFamily(fragrance.familyId, language));
    const QList<RecommendationPtr> recommendations =
        RecommendationManager().findRecommendationsforFragrance(fragrance, fragrance.genderId);
    const QList<PyramidFragranceLinkPtr> links = PyramidFragranceLinkManager().findForFragrance(fragrance);
    benchmark::DoNotOptimize(FamilyManager().findFamily(fragrance.familyId, language));
    benchmark::DoNotOptimize(BrandManager().findBrand(fragrance.brandId, language));
    for (int i = 0; i < 4 && i < recommendations.size(); ++i) {
        FragranceManager fragrances;
        BrandManager brands;
        if (FragrancePtr shown = fragrances.findFragrance(recommendations[i]->recommendationFragranceId, language)) {
            benchmark::DoNotOptimize(brands.findBrand(shown->brandId, language));
        }
    }
    PyramidManager pyramids;
    for (const PyramidFragranceLinkPtr& link : links) {
        if (link->pyramidTypeId == 1) {
            benchmark::DoNotOptimize(pyramids.findPyramid(link->pyramidId));
        }
    }
}

void BM_Queries(benchmark::State& state)
{
    for (auto _ : state) {
        pageQueries(*gFragrance);
    }
}

// A window on the canvas with a plain screen at the root, as the kiosk's.
struct PageStack {
    PageStack()
    {
        navigation.window()->resize(1024, 768);
        navigation.window()->show();
        navigation.setRootViewController(std::make_unique<KivoBaseViewController>(*gServices));
        QCoreApplication::processEvents();
    }
    // Opens the benchmark's fragrance as a tap would, to the laid-out page.
    void push()
    {
        auto page = gServices->storyboard().instantiate<KivoFragranceDetailsViewController>(
            KivoFragranceDetailsViewController::kIdentifier);
        page->setFragrance(gFragrance);
        navigation.pushViewController(std::move(page), Animated::No);
        // Layout requests and the content's fitting pass run as posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void popAll()
    {
        navigation.popToRootViewController(Animated::No);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    NavigationController navigation;
};

// The page re-binding the view tree the page before it left.
void BM_DetailsPage(benchmark::State& state)
{
    PageStack stack;
    for (auto _ : state) {
        stack.push();
        state.PauseTiming();
        stack.popAll();
        state.ResumeTiming();
    }
}

// A page that builds its own view tree: the pool's tree is taken by a page
// pushed first (untimed), as when a tile opens the next fragrance over a
// page that keeps its tree on the stack.
void BM_DetailsPageNewTree(benchmark::State& state)
{
    PageStack stack;
    for (auto _ : state) {
        state.PauseTiming();
        stack.push();
        state.ResumeTiming();
        stack.push();
        state.PauseTiming();
        stack.popAll();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    DatabaseHelper::useFixedCatalogue(Bundle::pathForResource(QStringLiteral("perfume_database"),
                                                              QStringLiteral("sqlite")));
    Storyboard storyboard;
    KioskServices services({&storyboard, nullptr, nullptr, {}, {}});
    gServices = &services;
    registerSearchScreens(services);
    registerPresentationScreens(services);

    // A fragrance with notes and twelve or more recommendations.
    for (const FragrancePtr& fragrance : FragranceManager().allFragrancesForLanguage(QStringLiteral("en"))) {
        if (fragrance->showNotes && fragrance->stocked &&
            RecommendationManager().findRecommendationsforFragrance(*fragrance).size() >= 12) {
            gFragrance = fragrance;
            break;
        }
    }
    if (!gFragrance) {
        std::fprintf(stderr, "kivo_pages_bench: the catalogue has no fragrance with notes and twelve recommendations\n");
        return 1;
    }
    benchmark::RegisterBenchmark("floor/page_queries", BM_Queries)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("details_page", BM_DetailsPage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("details_page_new_tree", BM_DetailsPageNewTree)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    DatabaseHelper::useFixedCatalogue({});

    const auto floor = reporter.times.find("floor/page_queries");
    const auto page = reporter.times.find("details_page");
    if (floor != reporter.times.end() && page != reporter.times.end()) {
        const double ratio = page->second / floor->second;
        std::printf("\n%-16s %10s %10s %8s\n", "case", "floor ms", "page ms", "ratio");
        std::printf("%-16s %10.3f %10.3f %7.2fx\n", "details page", floor->second, page->second, ratio);
        std::printf("aims (at most %.0fx the queries, the page under %.0f ms): %s\n", kAimRatio, kAimPageMs,
                    ratio <= kAimRatio && page->second < kAimPageMs ? "met" : "not met");
        kivo::bench::addRow("details page, tap to laid-out page, vs its own queries", ratio, kAimRatio);
    }
    const auto built = reporter.times.find("details_page_new_tree");
    if (floor != reporter.times.end() && built != reporter.times.end()) {
        const double ratio = built->second / floor->second;
        std::printf("%-16s %10.3f %10.3f %7.2fx\n", "new view tree", floor->second, built->second, ratio);
        kivo::bench::addRow("details page building its own view tree, vs its own queries", ratio, kAimRatio);
    }
    benchmark::Shutdown();
    return 0;
}
