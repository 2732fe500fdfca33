// The keystroke search (FragranceManager::findFragrancesForSearchTerm) on
// generated catalogues, against a floor measured in the same run: the same SQL
// stepped with SQLite directly, reading every column the record reads and
// building nothing. Prints the ratio of each case at the end.

#include "bench/BenchCatalogue.h"
#include "bench/BenchTable.h"
#include "platform/core/LanguageUtil.h"
#include "store/DatabaseHelper.h"
#include "store/FragranceManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace kivo;

namespace {

const int kSizes[] = {2000, 20000};
// "rose" and "ROSE" give the floor the same pattern, since it upper-cases the term. The empty term
// becomes "%%", which matches every row where either search column is not null.
const char* const kTerms[] = {"", "a", "ro", "rose", "ROSE"};
const char* const kLanguages[] = {"en", "fr"};
// The table's notes "above 2x" and "above 100 ms" are written out as text, apart from these two
// constants.
constexpr double kAimRatio = 2.0;
constexpr double kAimEmptyTermMs = 100.0;
// Medians of a few repetitions keep the ratios steady on a busy machine.
constexpr int kRepetitions = 3;

// Filled by main before the cases run. A size missing here makes at() in useCatalogue throw.
std::map<int, QString> gCatalogues;
QString gOpenCatalogue;

// Switches only when the size changes, so consecutive cases on one size share the open catalogue.
// Both kinds of case call it before their timed loop, which keeps the switch out of the figures.
void useCatalogue(int size)
{
    if (gOpenCatalogue != gCatalogues.at(size)) {
        gOpenCatalogue = gCatalogues.at(size);
        DatabaseHelper::useFixedCatalogue(gOpenCatalogue);
    }
}

// ?001 names parameter 1 in both places, so a single bind fills both comparisons. The language
// changes only the sort column.
QByteArray searchSql(const QString& language)
{
    const char* order = language == QLatin1String("fr") ? "f.fr_name" : "f.name";
    return QByteArray("select f.* from fragrance f where (f.eng_search like ?001 or f.brand_search like ?001)  order by ") +
           order;
}

void searchBenchmark(benchmark::State& state, int size, const QString& term, const QString& language)
{
    useCatalogue(size);
    LanguageUtil::setProcessLanguage(language);
    FragranceManager manager;
    size_t rows = 0;
    for (auto _ : state) {
        // The list is made and dropped inside the timed loop, so letting the result go counts
        // towards the search's time.
        const auto found = manager.findFragrancesForSearchTerm(term, language);
        rows = static_cast<size_t>(found.size());
        benchmark::DoNotOptimize(found.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The same statement stepped by hand: every column the record reads, as the
// record reads it (integers, the date as a double, texts as UTF-16), nothing
// built and no brand looked up.
void floorBenchmark(benchmark::State& state, int size, const QString& term, const QString& language)
{
    useCatalogue(size);
    // Held until the function returns, after the statement is finalized, because the statement
    // runs on the shared connection. The catalogue is chosen first, so the handle read below
    // belongs to the right size.
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    sqlite3* db = DatabaseHelper::sharedInstance().database();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = searchSql(language);
    if (db == nullptr || sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot prepare the search");
        return;
    }
    // The term "ro" becomes "%RO%", a match anywhere in the text. Built once, outside the timed
    // loop.
    const QByteArray pattern = (QStringLiteral("%") + term.toUpper() + QStringLiteral("%")).toUtf8();
    // The record reads the base texts and the one translation its language selects.
    std::vector<int> textColumns = {1, 2, 4, 9, 10, 11, 14, 15, 16, 17, 18, 26};
    if (language == QLatin1String("fr")) {
        textColumns.push_back(27);
    }
    // These numbers are positions in "select f.*", so they follow the column order of the
    // fragrance table: a column added or moved in the middle shifts them, and the floor would then
    // read other fields without any error.
    const int intColumns[] = {0, 3, 5, 6, 7, 8, 12, 13, 20, 21, 22, 23, 25, 29, 30};
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, pattern.constData(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
        // Starts again on each pass, so the counter reports the rows of one search and not the sum
        // over the iterations.
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            benchmark::DoNotOptimize(sqlite3_column_count(st));
            for (int column : intColumns) {
                benchmark::DoNotOptimize(sqlite3_column_int(st, column));
            }
            benchmark::DoNotOptimize(sqlite3_column_double(st, 24));
            for (int column : textColumns) {
                // The text is asked for before its length: the first call converts it to UTF-16,
                // and the second then gives the size of that converted text without another
                // conversion.
                benchmark::DoNotOptimize(sqlite3_column_text16(st, column));
                benchmark::DoNotOptimize(sqlite3_column_bytes16(st, column));
            }
        }
        // SQLite refuses a new bind on a statement that has been stepped and not reset, so this
        // must come before the next pass binds the pattern.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
    state.counters["rows"] = static_cast<double>(rows);
}

// For example 2000/en/"ro". The quotes keep the empty term visible. The registration and the final
// table both build their keys here, with "floor/" or "search/" in front, so the two must stay in
// step for a result to be found.
std::string caseName(int size, const char* language, const char* term)
{
    return std::to_string(size) + "/" + language + "/\"" + term + "\"";
}


}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Lives until main returns and then removes the folder with the catalogues in it, so the
    // benchmarks have to finish within its lifetime.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "kivo_bench: no temporary folder\n");
        return 1;
    }
    for (int size : kSizes) {
        const QString path = dir.filePath(QStringLiteral("bench_%1.sqlite").arg(size));
        if (!bench::writeBenchCatalogue(path, size)) {
            std::fprintf(stderr, "kivo_bench: could not write the %d-fragrance catalogue\n", size);
            return 1;
        }
        gCatalogues[size] = path;
    }

    for (int size : kSizes) {
        for (const char* language : kLanguages) {
            for (const char* term : kTerms) {
                const QString t = QString::fromUtf8(term);
                const QString l = QString::fromLatin1(language);
                const std::string name = caseName(size, language, term);
                // The lambda copies the size and strings, because it runs long after this loop's
                // variables are gone. Only aggregates are reported, and the reporter picks out the
                // median of the repetitions.
                benchmark::RegisterBenchmark(("floor/" + name).c_str(),
                                             [=](benchmark::State& s) { floorBenchmark(s, size, t, l); })
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(kRepetitions)
                    ->ReportAggregatesOnly(true);
                benchmark::RegisterBenchmark(("search/" + name).c_str(),
                                             [=](benchmark::State& s) { searchBenchmark(s, size, t, l); })
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(kRepetitions)
                    ->ReportAggregatesOnly(true);
            }
        }
    }

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Leaves the last benchmark's catalogue before the temporary folder holding it is removed.
    DatabaseHelper::useFixedCatalogue({});

    std::printf("\n%-22s %12s %12s %8s\n", "case", "floor ms", "search ms", "ratio");
    bool metAims = true;
    double worst = 0;
    for (int size : kSizes) {
        for (const char* language : kLanguages) {
            for (const char* term : kTerms) {
                const std::string name = caseName(size, language, term);
                const auto floor = reporter.times.find("floor/" + name);
                const auto search = reporter.times.find("search/" + name);
                if (floor == reporter.times.end() || search == reporter.times.end()) {
                    continue;  // filtered out with --benchmark_filter
                }
                // With a floor of 4 ms and a search of 6 ms the ratio is 1.5, within the aim; a
                // search of 10 ms gives 2.5 and is marked.
                const double ratio = search->second / floor->second;
                worst = std::max(worst, ratio);
                // The time limit applies to the empty term on the 20000 size alone, in either
                // language. The literal has to match an entry of kSizes for the check to take
                // effect.
                const bool slowEmpty = size == 20000 && term[0] == '\0' && search->second > kAimEmptyTermMs;
                metAims = metAims && ratio <= kAimRatio && !slowEmpty;
                std::printf("%-22s %12.3f %12.3f %7.2fx%s%s\n", name.c_str(), floor->second, search->second, ratio,
                            ratio > kAimRatio ? "  above 2x" : "", slowEmpty ? "  above 100 ms" : "");
            }
        }
    }
    std::printf("aims (at most %.0fx the floor, 20000-row empty term under %.0f ms): %s\n", kAimRatio, kAimEmptyTermMs,
                metAims ? "met" : "not met");
    // Still 0 when a filter left no floor and search pair to compare, and then no row is added.
    if (worst > 0) {
        bench::addRow("keystroke search vs plain SQLite stepping (slowest case)", worst, kAimRatio);
    }
    benchmark::Shutdown();
    return 0;
}
