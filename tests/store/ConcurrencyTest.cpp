#include "tests/support/TestSupport.h"

#include "platform/core/UserDefaults.h"
#include "store/DataUpdateManager.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"

#include <atomic>
#include <thread>

using namespace kivo;
using namespace kivo::test;

namespace {
class ConcurrencyTest : public ScratchEnvironment {};
}  // namespace

// A background reader (as the missing-picture pass is) keeps querying while the
// main thread closes, reinstalls and replaces the catalogue. Every answer must
// come from one of the two whole catalogues, never from a half-installed file,
// and nothing may crash or race (this test also runs under ThreadSanitizer).
TEST_F(ConcurrencyTest, QueriesDuringCloseReinstallAndReplace)
{
    UserDefaults::standard().setObject(DeviceManager::kV3UpdateCompleteKey, QStringLiteral("done"));
    writeBundleCatalogue(QStringLiteral("INSERT INTO data_update VALUES (1, 100);"
                                        "INSERT INTO client_profile VALUES (1, 'b', 'bundle');"));
    const QString candidate = documentsFile(QStringLiteral("newDatabase.sqlite"));
    writeCatalogue(candidate, QStringLiteral("INSERT INTO data_update VALUES (1, 200);"
                                             "INSERT INTO client_profile VALUES (1, 'n', 'new');"
                                             "INSERT INTO fragrance (id, name) VALUES (1, 'Rose Noire');"));
    DatabaseHelper::sharedInstance().forceDBReinstall();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        DataUpdateManager manager;
        while (!stop.load()) {
            const QString created = manager.dbCreatedDate();
            const Date date = manager.lastUpdateDate();
            if (created != QStringLiteral("bundle") && created != QStringLiteral("new")) {
                ++wrong;
            }
            if (!date || (date->toSecsSinceEpoch() != 100 && date->toSecsSinceEpoch() != 200)) {
                ++wrong;
            }
            ++reads;
        }
    });

    auto& helper = DatabaseHelper::sharedInstance();
    for (int round = 0; round < 30; ++round) {
        helper.closeDatabase();
        helper.forceDBReinstall();
        helper.replaceDatabase(candidate);
        (void)DataUpdateManager().lastUpdateDate();
    }
    // Let the reader see the final catalogue at least once.
    const int seen = reads.load();
    for (int i = 0; i < 1000 && reads.load() < seen + 5; ++i) {
        std::this_thread::yield();
    }
    stop = true;
    reader.join();

    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(DataUpdateManager().dbCreatedDate(), QStringLiteral("new"));
}
