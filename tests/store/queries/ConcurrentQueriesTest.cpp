#include "tests/store/queries/CatalogueFixture.h"

#include "store/DatabaseHelper.h"
#include "store/ExploreManager.h"
#include "store/FragranceManager.h"
#include "store/NoteConsolidatedManager.h"

#include <atomic>
#include <thread>

using namespace kivo;
using namespace kivo::test;

namespace {

class ConcurrentQueriesTest : public CatalogueTest {};

// The missing-picture pass reads every stocked fragrance on its own thread
// while the customer types and browses on the main thread, and the kiosk may
// close the connection (going to the background) in between. Every answer
// must be whole: the class-wide statement caches and the brand lookups are
// shared by both threads.
TEST_F(ConcurrentQueriesTest, BackgroundListWhileSearchingAndClosing)
{
    QString rows;
    for (int i = 1; i <= 60; ++i) {
        rows += QStringLiteral("INSERT INTO fragrance (id, name, brand_id, eng_search, stocked) "
                               "VALUES (%1, 'Rose %1', %2, 'ROSE %1', %3);")
                    .arg(i)
                    .arg(1 + i % 5)
                    .arg(i % 4 == 0 ? 0 : 1);
        rows += QStringLiteral("INSERT INTO note_consolidated_fragrance_link VALUES (1, %1);").arg(i);
    }
    rows += QStringLiteral("INSERT INTO brand (id, name) VALUES (1, 'A'), (2, 'B'), (3, 'C'), (4, 'D'), (5, 'E');"
                           "INSERT INTO note_consolidated (id, name) VALUES (1, 'Rose');");
    loadCatalogue(rows);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> passes{0};
    std::thread pass([&] {
        while (!stop.load()) {
            const auto all = FragranceManager().allFragrancesForLanguage(QStringLiteral("en"));
            for (const FragrancePtr& f : all) {
                if (!f->brand || f->brand->brandId != f->brandId) {
                    ++wrong;
                }
            }
            if (all.size() != 45) {
                ++wrong;
            }
            ++passes;
        }
    });

    FragranceManager fragrances;
    NoteConsolidatedManager notes;
    ExploreManager explore;
    NoteConsolidated rose;
    rose.noteConsolidatedId = 1;
    for (int round = 0; round < 40; ++round) {
        if (fragrances.findFragrancesForSearchTerm(QStringLiteral("rose"), QStringLiteral("en")).size() != 60) {
            ++wrong;
        }
        if (notes.findFragrancesForNoteConsolidated(rose, QStringLiteral("en")).size() != 60) {
            ++wrong;
        }
        if (explore.findFragrancesUsingQuery(QStringLiteral("select * from fragrance"), QStringLiteral("en")).size() !=
            45) {
            ++wrong;
        }
        if (round % 10 == 9) {
            DatabaseHelper::sharedInstance().closeDatabase();
        }
    }
    // Let the pass finish at least one whole list.
    const int seen = passes.load();
    for (int i = 0; i < 100000 && passes.load() < seen + 1; ++i) {
        std::this_thread::yield();
    }
    stop = true;
    pass.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(passes.load(), 0);
}

}  // namespace
