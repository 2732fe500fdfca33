#include "sync/ImageManager.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/HttpClient.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/core/NotificationCenter.h"
#include "store/DeviceManager.h"
#include "store/FragranceManager.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <optional>
#include <utility>

namespace kivo {

namespace {
std::mutex gSharedMutex;
std::shared_ptr<ImageManager> gShared;

// A copy that shares no data with `text`. The queue keeps only such copies,
// so no string it holds is ever shared with a thread outside the lock.
QString unshared(const QString& text)
{
    return QString(text.constData(), text.size());
}
}  // namespace

ImageManager::ImageManager() : cacheDirectory_(Documents::path()), config_(Configuration::shared()) {}

std::shared_ptr<ImageManager> ImageManager::sharedInstance()
{
    std::lock_guard lock(gSharedMutex);
    if (!gShared) {
        gShared = create();
    }
    return gShared;
}

std::shared_ptr<ImageManager> ImageManager::create()
{
    return std::shared_ptr<ImageManager>(new ImageManager());
}

void ImageManager::installMissingImagePass()
{
    DeviceManager::setMissingImagePass([] { create()->downloadMissingImages(); });
}

bool ImageManager::isSafeFileName(const QString& fileName)
{
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
           !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QChar(u'\0'));
}

QString ImageManager::percentEncoded(const QString& fileName)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(fileName, QByteArrayLiteral("@!$&'()*+,;=:/?")));
}

QString ImageManager::mediumImageUrl(const QString& fileName) const
{
    const QString base = config_.value(Configuration::kImageLocation).toString();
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
    name.remove(QStringLiteral(".jpg"));
    if (name.isEmpty()) {
        return {};
    }
    return Bundle::pathForResource(name, QStringLiteral("jpg"), QStringLiteral("fragrance images"));
}

QString ImageManager::downloadedPath(const QString& fileName) const
{
    if (!isSafeFileName(fileName)) {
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
    return !builtInPath(fileName).isNull() || isUsablePicture(downloadedPath(fileName));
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
        qCWarning(lcSync, "picture name %s would leave the picture folder; not fetched",
                  qUtf8Printable(QString(fileName).replace(QChar(u'\0'), QStringLiteral("\\0"))));
        return;
    }
    const QString url = size == Size::Medium ? mediumImageUrl(fileName) : largeImageUrl(fileName);
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        if (url.isNull()) {
            if (!warnedNoServer_) {
                warnedNoServer_ = true;
                qCInfo(lcSync, "no image_location configured; pictures are not fetched");
            }
            return;
        }
        // Removing first replaces the whole entry rather than assigning over
        // a string that another thread may still share.
        downloadQueue_.remove(fileName);
        downloadQueue_.insert(unshared(fileName), unshared(url));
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
            downloading_ = false;
        } else {
            auto first = downloadQueue_.begin();
            next.emplace(unshared(first.key()), unshared(first.value()));
            currentItem_ = unshared(first.key());
            downloadQueue_.erase(first);
        }
    }
    if (!next) {
        NotificationCenter::defaultCenter().post(kImageManagerQueueComplete);
        return;
    }
    const QString fileName = next->first;
    HttpRequest request;
    request.url = next->second;
    request.redirects = Redirects::Follow;
    HttpClient::shared().send(std::move(request),
                              [self = shared_from_this(), fileName](const HttpResponse& response) {
                                  self->finished(fileName, response);
                                  self->downloadNextImage();
                              });
}

void ImageManager::finished(const QString& fileName, const HttpResponse& response)
{
    if (response.error) {
        qCWarning(lcSync, "had an error: %s", qUtf8Printable(response.error->description));
        return;
    }
    if (response.body.isEmpty()) {
        return;
    }
    if (QImage::fromData(response.body).isNull()) {
        qCWarning(lcSync, "what we downloaded wasn't an image");
        return;
    }
    const QString path = downloadedPath(fileName);
    if (path.isNull()) {
        return;
    }
    const QString reason = AtomicFile::write(path, response.body, FileAccess::Shared);
    if (reason.isNull()) {
        qCInfo(lcSync, "%s downloaded", qUtf8Printable(fileName));
    } else {
        qCWarning(lcSync, "%s", qUtf8Printable(reason));
    }
}

void ImageManager::downloadMissingImages()
{
    const QList<FragrancePtr> fragrances = FragranceManager().allFragrancesForLanguage(LanguageUtil::userLanguage());
    for (const FragrancePtr& fragrance : fragrances) {
        if (!fragrance) {
            continue;
        }
        if (!fragranceMediumImageAvailable(*fragrance)) {
            downloadMediumImageForFragrance(*fragrance);
        }
        if (!fragranceLargeImageAvailable(*fragrance)) {
            downloadLargeImageForFragrance(*fragrance);
        }
    }
}

bool ImageManager::isDownloading() const
{
    std::lock_guard lock(mutex_);
    return downloading_;
}

QString ImageManager::currentItem() const
{
    std::lock_guard lock(mutex_);
    return unshared(currentItem_);
}

int ImageManager::queuedCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(downloadQueue_.size());
}

}  // namespace kivo
