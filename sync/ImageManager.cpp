/*
 * Finds fragrance pictures in the bundle or the documents folder and fetches the missing ones from
 * the image server. queue() claims a picture in a registry shared by the stores of the process and
 * starts a chain: downloadNextImage() sends one request, its handler calls finished() and then
 * downloadNextImage() again, until the queue is empty and a notification is posted. A store
 * therefore fetches one picture at a time. downloadMissingImages() walks the catalogue and feeds
 * that queue, usually on a background thread, and can be held or stopped through process-wide
 * flags.
 */
#include "sync/ImageManager.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/HttpClient.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/core/NotificationCenter.h"
#include "store/FragranceManager.h"
#include "sync/CatalogueUpdate.h"
#include "sync/KioskFiles.h"
#include "sync/LastContact.h"
#include "sync/LogManager.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <optional>
#include <thread>
#include <utility>

namespace kivo {

namespace {
// Guards the creation of gShared, so that two first callers get the same store.
std::mutex gSharedMutex;
std::shared_ptr<ImageManager> gShared;

// A copy that shares no data with `text`. The queue keeps only such copies,
// so no string it holds is ever shared with a thread outside the lock.
QString unshared(const QString& text)
{
    // Building from pointer and length copies the characters; copying the QString itself would
    // only share its buffer.
    return QString(text.constData(), text.size());
}

// The pictures of the whole process, by the path they are stored at: which
// store has one queued or is fetching it, and which failed in this run. Taken
// after a store's own lock, never before it.
struct PictureRegistry {
    std::mutex mutex;
    // An entry lasts from queue() until finished() or failed() removes it, so it also covers the
    // time when the picture has left the queue but is still being fetched.
    QHash<QString, const ImageManager*> claimed;
    // Nothing is taken out again: a picture that failed once is not requested until the process
    // restarts.
    QSet<QString> failedThisRun;
};

PictureRegistry& registry()
{
    static PictureRegistry instance;
    return instance;
}

// Stops the passes while positive; see ImageManager::PassStop.
std::atomic<int> gPassStops{0};

// The passes started by the installation hook, still running, and whether
// passes wait at their start (holdMissingImagePasses).
std::mutex gPassMutex;
// Goes with gRunningPasses and gPassMutex; gPassesReleased below is signalled both by a release
// and by a stop.
std::condition_variable gPassEnded;
int gRunningPasses = 0;
bool gPassesHeld = false;
std::condition_variable gPassesReleased;

// Waits while the passes are held; false when a stop came meanwhile.
bool waitUntilPassesReleased()
{
    std::unique_lock lock(gPassMutex);
    // The wait ends after ten seconds even if nobody releases the passes, and the pass then goes
    // ahead. The result is ignored because only a stop decides what the caller is told.
    gPassesReleased.wait_for(lock, std::chrono::seconds(10), [] { return !gPassesHeld || gPassStops.load() > 0; });
    return gPassStops.load() == 0;
}
}  // namespace

ImageManager::ImageManager(QVariantMap configuration)
    : cacheDirectory_(Documents::path()), config_(std::move(configuration))
{
}

// The configuration is read on the first call only; later calls return the same store whatever the
// configuration has become.
std::shared_ptr<ImageManager> ImageManager::sharedInstance()
{
    std::lock_guard lock(gSharedMutex);
    if (!gShared) {
        gShared = create(Configuration::shared());
    }
    return gShared;
}

std::shared_ptr<ImageManager> ImageManager::create(QVariantMap configuration)
{
    // downloadNextImage() calls shared_from_this(), which needs a store owned by a shared_ptr, so
    // stores have to be made through here.
    return std::shared_ptr<ImageManager>(new ImageManager(std::move(configuration)));
}

std::function<void()> ImageManager::backgroundMissingImagePass(QVariantMap configuration)
{
    return [configuration = std::move(configuration)] {
        {
            // Counted before the thread exists, so waitForMissingImagePasses() called right after
            // the hook cannot miss the pass.
            std::lock_guard lock(gPassMutex);
            ++gRunningPasses;
        }
        std::thread([configuration] {
            // The temporary store outlives this statement while its queue is being fetched,
            // because each request's handler holds a shared_ptr to it. The pass thus counts as
            // ended once the pictures are queued, not once they are fetched.
            create(configuration)->downloadMissingImages();
            {
                std::lock_guard lock(gPassMutex);
                --gRunningPasses;
            }
            gPassEnded.notify_all();
        }).detach();
    };
}

// True when no pass is running, at once if there is none; false when the time runs out first.
// Downloads that a finished pass has queued may still be going on.
bool ImageManager::waitForMissingImagePasses(int timeoutMs)
{
    std::unique_lock lock(gPassMutex);
    return gPassEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return gRunningPasses == 0; });
}

// Holds passes at their start only; one that is already walking the catalogue goes on.
void ImageManager::holdMissingImagePasses()
{
    std::lock_guard lock(gPassMutex);
    gPassesHeld = true;
}

void ImageManager::releaseMissingImagePasses()
{
    {
        std::lock_guard lock(gPassMutex);
        gPassesHeld = false;
    }
    gPassesReleased.notify_all();
}

ImageManager::PassStop::PassStop()
{
    {
        // The counter is atomic, yet it is raised under the mutex: otherwise the change could fall
        // between a waiting pass's check of its condition and its going to sleep, and the
        // notification would be lost.
        std::lock_guard lock(gPassMutex);
        ++gPassStops;
    }
    gPassesReleased.notify_all();
}

ImageManager::PassStop::~PassStop()
{
    // A counter rather than a flag, so that stops may overlap: with two alive, the end of one
    // leaves 1 and the passes stay stopped. Nobody waits for the fall, so no lock or notification
    // is needed.
    --gPassStops;
}

// Pictures are stored directly in the documents folder, beside the kiosk's own files, so a
// catalogue entry bearing such a name must neither be written there nor be taken for a picture.
bool ImageManager::isKioskFileName(const QString& fileName) const
{
    return KioskFiles::isOwned(fileName, config_);
}

// The name has to be a single path component, as it is appended to a folder as it stands.
// "rose.jpg" passes; "md/rose.jpg", ".." and an empty name do not.
bool ImageManager::isSafeFileName(const QString& fileName)
{
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
           !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QChar(u'\0'));
}

QString ImageManager::percentEncoded(const QString& fileName)
{
    // Letters, digits, "-._~" and the characters listed stay as they are; the rest becomes UTF-8
    // in percent form, so "50% rose.jpg" turns into "50%25%20rose.jpg".
    return QString::fromLatin1(QUrl::toPercentEncoding(fileName, QByteArrayLiteral("@!$&'()*+,;=:/?")));
}

QString ImageManager::mediumImageUrl(const QString& fileName) const
{
    const QString base = config_.value(Configuration::kImageLocation).toString();
    // No slash is put between the base and "md/", so the configured value has to end with its own.
    // Both values go into one arg() call, which keeps a "%2F" in the base from being read as a
    // place marker. Null tells queue() that no server is configured.
    return base.isEmpty() ? QString() : QStringLiteral("%1md/%2").arg(base, percentEncoded(fileName));
}

QString ImageManager::largeImageUrl(const QString& fileName) const
{
    const QString base = config_.value(Configuration::kImageLocation).toString();
    return base.isEmpty() ? QString() : QStringLiteral("%1lg/%2").arg(base, percentEncoded(fileName));
}

QString ImageManager::builtInPath(const QString& fileName) const
{
    if (!isSafeFileName(fileName)) {
        return {};
    }
    QString name = fileName;
    // Takes out ".jpg" wherever it occurs, since the lookup adds the extension itself: "rose.jpg"
    // and "rose" both find rose.jpg, while ".jpg" alone leaves nothing to look up.
    name.remove(QStringLiteral(".jpg"));
    if (name.isEmpty()) {
        return {};
    }
    return Bundle::pathForResource(name, QStringLiteral("jpg"), QStringLiteral("fragrance images"));
}

// Gives the place where the picture belongs, whether or not a file is there. Null means that the
// name must not be used in that folder.
QString ImageManager::downloadedPath(const QString& fileName) const
{
    if (!isSafeFileName(fileName) || isKioskFileName(fileName)) {
        return {};
    }
    return QDir(cacheDirectory_).filePath(fileName);
}

bool ImageManager::isUsablePicture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) {
        return false;
    }
    // The header names a known format and a size; the pixels are not decoded,
    // so the pass over a whole catalogue stays cheap.
    QImageReader reader(path);
    return reader.canRead() && reader.size().isValid();
}

bool ImageManager::available(const QString& fileName) const
{
    if (!isSafeFileName(fileName)) {
        return false;
    }
    // The bundle comes first, which saves opening a downloaded file whose picture is built in.
    if (!builtInPath(fileName).isNull()) {
        return true;
    }
    const QString downloaded = downloadedPath(fileName);
    return !downloaded.isNull() && isUsablePicture(downloaded);
}

bool ImageManager::fragranceMediumImageAvailable(const Fragrance& fragrance) const
{
    return available(fragrance.mediumImage);
}

bool ImageManager::fragranceLargeImageAvailable(const Fragrance& fragrance) const
{
    return available(fragrance.largeImage);
}

QImage ImageManager::largeImageforFragrance(const Fragrance& fragrance) const
{
    const QString builtIn = builtInPath(fragrance.largeImage);
    if (!builtIn.isNull()) {
        QImage image(builtIn);
        // A built-in file that does not decode is passed over and the downloaded one tried; with
        // neither, the caller gets a null image.
        if (!image.isNull()) {
            return image;
        }
    }
    const QString downloaded = downloadedPath(fragrance.largeImage);
    if (!downloaded.isNull() && QFileInfo(downloaded).isFile()) {
        return QImage(downloaded);
    }
    return {};
}

void ImageManager::downloadMediumImageForFragrance(const Fragrance& fragrance)
{
    queue(fragrance.mediumImage, Size::Medium);
}

void ImageManager::downloadLargeImageForFragrance(const Fragrance& fragrance)
{
    queue(fragrance.largeImage, Size::Large);
}

void ImageManager::queue(const QString& fileName, Size size)
{
    if (fileName.isEmpty()) {
        return;
    }
    if (!isSafeFileName(fileName)) {
        // A NUL character would cut the text short at %s, so it is written out as a visible \0.
        qCWarning(lcSync, "picture name %s would leave the picture folder; not fetched",
                  qUtf8Printable(QString(fileName).replace(QChar(u'\0'), QStringLiteral("\\0"))));
        return;
    }
    if (isKioskFileName(fileName)) {
        qCWarning(lcSync, "picture name %s is one of the kiosk's own files; not fetched", qUtf8Printable(fileName));
        return;
    }
    const QString url = size == Size::Medium ? mediumImageUrl(fileName) : largeImageUrl(fileName);
    const QString path = downloadedPath(fileName);
    // Decided under the lock but acted on after it, because downloadNextImage() locks mutex_
    // itself.
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        if (url.isNull()) {
            // Logged once for each store, as a pass over the catalogue would otherwise repeat it
            // for each missing picture.
            if (!warnedNoServer_) {
                warnedNoServer_ = true;
                qCInfo(lcSync, "no image_location configured; pictures are not fetched");
            }
            return;
        }
        // A picture queued here again only changes its address (the later
        // size wins); one that is being fetched, queued by another store or
        // failed in this run is not asked for again.
        if (!downloadQueue_.contains(fileName)) {
            PictureRegistry& pictures = registry();
            std::lock_guard registryLock(pictures.mutex);
            if (pictures.claimed.contains(path) || pictures.failedThisRun.contains(path)) {
                return;
            }
            // Claimed under the same registry lock as the check above, so two stores cannot both
            // find the picture free.
            pictures.claimed.insert(unshared(path), this);
        }
        // Removing first replaces the whole entry rather than assigning over
        // a string that another thread may still share.
        downloadQueue_.remove(fileName);
        downloadQueue_.insert(unshared(fileName), unshared(url));
        // downloading_ stays true while a chain is running, and that chain will pick up the new
        // entry. Starting another would put two requests under way in one store.
        if (!downloading_) {
            downloading_ = true;
            start = true;
        }
    }
    if (start) {
        downloadNextImage();
    }
}

void ImageManager::downloadNextImage()
{
    std::optional<std::pair<QString, QString>> next;
    {
        std::lock_guard lock(mutex_);
        if (downloadQueue_.isEmpty()) {
            // Cleared under the same lock that found the queue empty: a picture queued afterwards
            // sees false and starts a new chain, so none is left waiting.
            downloading_ = false;
            logSummaryLocked();
        } else {
            auto first = downloadQueue_.begin();
            // Copied out before the erase, which destroys the entry. QHash has no fixed order, so
            // pictures are not fetched in the order they were queued.
            next.emplace(unshared(first.key()), unshared(first.value()));
            currentItem_ = unshared(first.key());
            downloadQueue_.erase(first);
        }
    }
    if (!next) {
        // Posted with mutex_ released, so an observer can call the store's locking methods.
        NotificationCenter::defaultCenter().post(kImageManagerQueueComplete);
        return;
    }
    const QString fileName = next->first;
    HttpRequest request;
    request.url = next->second;
    // Redirects may lead to another host here, because CatalogueService::authorise() is not called
    // and the request carries no token.
    request.redirects = Redirects::Follow;
    HttpClient::shared().send(std::move(request),
                              [self = shared_from_this(), fileName](const HttpResponse& response) {
                                  LastContact::note(LastContact::Peer::ImageServer, response);
                                  self->finished(fileName, response);
                                  self->downloadNextImage();
                              });
}

// The caller holds mutex_. The counts are reset afterwards, so each summary covers one run of the
// queue, and a run without any result logs nothing.
void ImageManager::logSummaryLocked()
{
    if (fetched_ == 0 && failed_ == 0) {
        return;
    }
    if (failed_ == 0) {
        qCInfo(lcSync, "pictures: %d fetched, none failed", fetched_);
    } else {
        qCInfo(lcSync, "pictures: %d fetched, %d failed (the first: %s)", fetched_, failed_,
               qUtf8Printable(firstFailure_));
    }
    fetched_ = 0;
    failed_ = 0;
    firstFailure_.clear();
}

void ImageManager::failed(const QString& fileName, const QString& reason)
{
    qCDebug(lcSync, "%s: %s", qUtf8Printable(fileName), qUtf8Printable(reason));
    const QString path = downloadedPath(fileName);
    {
        // The path moves from claimed to failed under one lock, so queue() cannot catch it in
        // neither and fetch it again.
        PictureRegistry& pictures = registry();
        std::lock_guard registryLock(pictures.mutex);
        pictures.claimed.remove(path);
        pictures.failedThisRun.insert(unshared(path));
    }
    // Taken only after the registry lock is released: queue() locks mutex_ first and the registry
    // second, and nesting them the other way round here could deadlock.
    std::lock_guard lock(mutex_);
    ++failed_;
    if (firstFailure_.isEmpty()) {
        firstFailure_ = QStringLiteral("%1: %2").arg(fileName, reason);
    }
}

void ImageManager::finished(const QString& fileName, const HttpResponse& response)
{
    if (response.error) {
        failed(fileName, QStringLiteral("had an error: %1").arg(response.error->description));
        return;
    }
    // Only a success carries the picture; an error page is never decoded.
    if (!response.isSuccess()) {
        failed(fileName, QStringLiteral("the image server answered %1").arg(response.status));
        return;
    }
    if (response.body.isEmpty()) {
        failed(fileName, QStringLiteral("the image server answered with nothing"));
        return;
    }
    // Decoded in full, unlike in isUsablePicture(), so bytes that give no picture do not reach the
    // folder.
    if (QImage::fromData(response.body).isNull()) {
        failed(fileName, QStringLiteral("what we downloaded wasn't an image"));
        return;
    }
    const QString path = downloadedPath(fileName);
    if (const QString reason = AtomicFile::write(path, response.body, FileAccess::Shared); !reason.isNull()) {
        failed(fileName, reason);
        return;
    }
    qCDebug(lcSync, "%s downloaded", qUtf8Printable(fileName));
    {
        // The claim is given up only once the file is in place; earlier, another store could find
        // the picture missing and fetch it a second time.
        PictureRegistry& pictures = registry();
        std::lock_guard registryLock(pictures.mutex);
        pictures.claimed.remove(path);
    }
    std::lock_guard lock(mutex_);
    ++fetched_;
}

void ImageManager::downloadMissingImages()
{
    if (gPassStops.load() > 0 || !waitUntilPassesReleased()) {
        return;
    }
    // Availability as fragranceMediumImageAvailable() and
    // fragranceLargeImageAvailable() answer it, from one listing of each
    // folder rather than a file lookup per picture.
    const QStringList downloadedNames = QDir(cacheDirectory_).entryList(QDir::Files);
    const QSet<QString> downloaded(downloadedNames.begin(), downloadedNames.end());
    const QString builtInFolder = QDir(Bundle::resourcePath()).filePath(QStringLiteral("fragrance images"));
    const QStringList builtInNames = QDir(builtInFolder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    const QSet<QString> builtIn(builtInNames.begin(), builtInNames.end());
    const auto isAvailable = [&](const QString& fileName) {
        // A name refused here goes on to queue(), which drops an empty one silently and logs the
        // others.
        if (!isSafeFileName(fileName)) {
            return false;
        }
        if (!isKioskFileName(fileName) && downloaded.contains(fileName)) {
            return true;
        }
        // The same rule as in builtInPath(), applied to the listing: "rose" and "rose.jpg" both
        // match rose.jpg.
        QString name = fileName;
        name.remove(QStringLiteral(".jpg"));
        return !name.isEmpty() && builtIn.contains(name + QStringLiteral(".jpg"));
    };

    // The catalogue is read a batch at a time and the queue kept under a
    // budget, so neither the records nor the queued names grow with the
    // catalogue: the pass waits while the queue is full.
    constexpr int kBatch = 256;
    // Checked between batches only, so the queue can exceed it: with 1,023 waiting, another 256
    // records of two pictures each bring it to 1,535 at most.
    constexpr int kQueueBudget = 1024;
    const QString language = LanguageUtil::userLanguage();
    FragranceManager fragrances;
    // Starts at the lowest 32-bit value so that zero and negative ids are covered too.
    qint64 afterId = std::numeric_limits<qint32>::min();
    while (true) {
        const QList<FragrancePtr> batch = fragrances.allFragrancesForLanguageAfter(language, afterId, kBatch);
        for (const FragrancePtr& fragrance : batch) {
            if (gPassStops.load() > 0) {
                // Ends the walk only; pictures already queued are still fetched.
                return;
            }
            // The last id of a batch is where the next one starts, so the records have to come in
            // rising order of id.
            afterId = fragrance->fragranceId;
            if (!isAvailable(fragrance->mediumImage)) {
                downloadMediumImageForFragrance(*fragrance);
            }
            if (!isAvailable(fragrance->largeImage)) {
                downloadLargeImageForFragrance(*fragrance);
            }
        }
        // A short batch is the last one: 600 records come as 256, 256 and 88. With exactly 512, a
        // third, empty batch ends the loop.
        if (batch.size() < kBatch) {
            return;
        }
        // A queue that nobody is working off would never shrink, hence the second condition. The
        // stop is checked inside as well, so it takes effect within about 50 ms.
        while (queuedCount() >= kQueueBudget && isDownloading()) {
            if (gPassStops.load() > 0) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

bool ImageManager::isDownloading() const
{
    std::lock_guard lock(mutex_);
    return downloading_;
}

// Keeps the name of the last picture started after the queue has run empty; isDownloading() tells
// whether it is still current.
QString ImageManager::currentItem() const
{
    std::lock_guard lock(mutex_);
    return unshared(currentItem_);
}

// Leaves out the picture being fetched, which is removed from the queue when its request is
// prepared.
int ImageManager::queuedCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(downloadQueue_.size());
}

}  // namespace kivo
