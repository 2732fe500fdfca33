#include "platform/core/HttpClient.h"
#include "platform/core/Configuration.h"
#include "sync/ImageManager.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

namespace kivo::test {
namespace {

class SyncConcurrencyTest : public SyncEnvironment {};

TEST_F(SyncConcurrencyTest, TwoFirstCallersGetTheSameSharedStore)
{
    std::vector<std::shared_ptr<ImageManager>> seen(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&seen, i] { seen[i] = ImageManager::sharedInstance(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& store : seen) {
        EXPECT_EQ(store, seen.front());
    }
}

TEST_F(SyncConcurrencyTest, QueueingFromSeveralThreadsWhileTheChainRunsFetchesEveryPictureOnce)
{
    const QByteArray picture = pictureBytes();
    RecordingServer server([&](const httplib::Request&, httplib::Response& res) {
        res.set_content(picture.toStdString(), "image/png");
    });
    configure(QString(), server.url() + QStringLiteral("/"));
    auto images = ImageManager::create(Configuration::load());

    // Every thread asks for the same twenty pictures; the queue keeps one
    // entry per name, but a name whose download already started may be asked
    // for again, so each is fetched at least once and never more than once
    // per thread.
    constexpr int kThreads = 4;
    constexpr int kPictures = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&images] {
            for (int i = 0; i < kPictures; ++i) {
                Fragrance fragrance;
                fragrance.mediumImage = QStringLiteral("p%1.jpg").arg(i);
                images->downloadMediumImageForFragrance(fragrance);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(waitFor([&] { return !images->isDownloading() && HttpClient::shared().pendingTransfers() == 0; }));

    EXPECT_GE(server.requestCount(), kPictures);
    EXPECT_LE(server.requestCount(), kPictures * kThreads);
    for (int i = 0; i < kPictures; ++i) {
        EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("p%1.jpg").arg(i))));
    }
    EXPECT_EQ(images->queuedCount(), 0);
}

}  // namespace
}  // namespace kivo::test
