/*
 * Streams a whole catalogue file to disk within a size limit and hands it over for installation.
 * download() derives the limit from the free disk space, a guard repeats the check while the body
 * arrives, and the response handler calls installDownloaded(), which the delta path uses too. The
 * agent's only state is the byte limit read at construction; the lambdas hold copies of what they
 * need, so the agent may be gone before the transfer ends.
 */
#include "sync/DownloadAgent.h"

#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/NetworkActivity.h"
#include "store/DataUpdateManager.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace kivo {

namespace {

qint64 configuredLimit(const QVariantMap& configuration)
{
    bool ok = false;
    // Text that is no number clears ok, and zero or less is refused below, so the limit is at
    // least 1 and std::clamp() in downloadBound() gets a valid range.
    const qint64 configured = configuration.value(Configuration::kCatalogueDownloadLimit).toLongLong(&ok);
    if (ok && configured > 0) {
        return configured;
    }
    // Widened to 64 bits before the shift, because 8,589,934,592 does not fit a 32-bit int.
    return qint64(8) << 30;
}

}  // namespace

DownloadAgent::DownloadAgent(const QVariantMap& configuration) : maxBytes_(configuredLimit(configuration)) {}

qint64 DownloadAgent::downloadBound(qint64 freeBytes) const
{
    // With 1,064 MiB free, 64 are spared and half of the other 1,000 gives 500 MiB. With 50 MiB
    // free the half is negative and becomes 0.
    return std::clamp((freeBytes - kSpareBytes) / 2, qint64(0), maxCatalogueBytes());
}

bool DownloadAgent::stillFits(qint64 writtenBytes, qint64 freeBytes) const
{
    // If 300 MiB are written and 764 are free, the sum is 1,064, the bound 500, and the download
    // fits. If other files leave only 164 free, the sum is 464, the bound 200, and it does not.
    return writtenBytes <= downloadBound(freeBytes + writtenBytes);
}

void DownloadAgent::download(const QString& url, const QString& fileName, Completion completion)
{
    HttpRequest request;
    request.url = url;
    CatalogueService::authorise(request);
    const bool nameOk = !fileName.isEmpty() && !fileName.contains(QLatin1Char('/'));
    const QString path = Documents::filePath(fileName);
    if (nameOk) {
        request.bodyFile = path;
        // Checked before the transfer, and again as the body arrives; a disk
        // that fills up all the same fails the file's writes, which ends the
        // transfer with that error and keeps nothing of it.
        const QString folder = QFileInfo(path).absolutePath();
        const QStorageInfo disk(folder);
        request.maxBodyBytes = disk.isValid() ? downloadBound(disk.bytesAvailable()) : maxCatalogueBytes();
        // QStorageInfo keeps the figures it read when constructed, so each call makes a new one. A
        // null string lets the transfer go on, a text ends it; a volume that cannot be queried
        // does not stop it.
        request.bodyGuard = [folder, agent = *this](qint64 written) {
            const QStorageInfo now(folder);
            return !now.isValid() || agent.stillFits(written, now.bytesAvailable())
                       ? QString()
                       : QStringLiteral("the disk has no room left for the catalogue and its install copy");
        };
        request.compression = Compression::Offered;
        request.resume = Resume::FromBreak;
    } else {
        // Nothing is fetched into memory for a name that cannot be written.
        request.maxBodyBytes = 0;
    }

    NetworkActivity::transferStarted();
    QElapsedTimer timer;
    timer.start();
    HttpClient::shared().send(std::move(request), [fileName, path, nameOk, timer, completion = std::move(completion)](
                                                      const HttpResponse& response) {
        std::optional<HttpError> error = response.error;
        if (!nameOk) {
            error = HttpError{-1, QStringLiteral("could not write %1: the file name may not name a folder").arg(fileName)};
        } else if (!error) {
            installDownloaded(path, timer.elapsed());
        }
        if (completion) {
            completion(error);
        }
        NetworkActivity::transferEnded();
    });
}

bool DownloadAgent::installDownloaded(const QString& path, qint64 elapsedMs)
{
    // Read before replaceDatabase() gets the file, since it removes one it refuses.
    const qint64 bytes = QFileInfo(path).size();
    if (!DatabaseHelper::sharedInstance().replaceDatabase(path)) {
        return false;
    }
    const Date updated = DataUpdateManager().lastUpdateDate();
    qCInfo(lcSync, "catalogue downloaded and installed: %lld bytes, last update %s, in %.1f s", bytes,
           updated ? qUtf8Printable(updated->toUTC().toString(Qt::ISODate)) : "none", double(elapsedMs) / 1000.0);
    // Installed: the download has served its purpose.
    if (!QFile::remove(path)) {
        // Only logged, since the catalogue is installed. A file left here is found by
        // CatalogueUpdate::downloadCompleted(), which asks for its installation once more.
        qCWarning(lcSync, "the installed download %s could not be removed", qUtf8Printable(path));
    }
    return true;
}

}  // namespace kivo
