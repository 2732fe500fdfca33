#include "sync/DownloadAgent.h"

#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/NetworkActivity.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace kivo {

const QString DownloadAgent::kDownloadLimitKey = QStringLiteral("catalogue_download_limit");

qint64 DownloadAgent::maxCatalogueBytes()
{
    bool ok = false;
    const qint64 configured = Configuration::shared().value(kDownloadLimitKey).toLongLong(&ok);
    if (ok && configured > 0) {
        return configured;
    }
    return qint64(8) << 30;
}

qint64 DownloadAgent::downloadBound(qint64 freeBytes)
{
    return std::clamp((freeBytes - kSpareBytes) / 2, qint64(0), maxCatalogueBytes());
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
        // Checked before the transfer; while it runs, a disk that fills up
        // fails the file's writes, which ends it with that error and keeps
        // nothing of it.
        const QStorageInfo disk(QFileInfo(path).absolutePath());
        request.maxBodyBytes = disk.isValid() ? downloadBound(disk.bytesAvailable()) : maxCatalogueBytes();
    } else {
        // Nothing is fetched into memory for a name that cannot be written.
        request.maxBodyBytes = 0;
    }

    NetworkActivity::transferStarted();
    HttpClient::shared().send(std::move(request), [fileName, path, nameOk, completion = std::move(completion)](
                                                      const HttpResponse& response) {
        std::optional<HttpError> error = response.error;
        if (!nameOk) {
            error = HttpError{-1, QStringLiteral("could not write %1: the file name may not name a folder").arg(fileName)};
        } else if (!error) {
            DatabaseHelper::sharedInstance().replaceDatabase(path);
        }
        if (completion) {
            completion(error);
        }
        NetworkActivity::transferEnded();
    });
}

}  // namespace kivo
