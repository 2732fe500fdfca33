#include "sync/DownloadAgent.h"

#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/NetworkActivity.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"

#include <QSaveFile>

namespace kivo {

namespace {

// Writes `body` to `path` through a temporary file renamed over it, so that
// the old file is replaced only by a complete new one. Null on success,
// otherwise the reason.
QString writeAtomically(const QString& path, const QByteArray& body)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(body) != body.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

}  // namespace

void DownloadAgent::download(const QString& url, const QString& fileName, Completion completion)
{
    HttpRequest request;
    request.url = url;
    CatalogueService::authorise(request);

    NetworkActivity::transferStarted();
    HttpClient::shared().send(std::move(request), [fileName, completion = std::move(completion)](
                                                      const HttpResponse& response) {
        std::optional<HttpError> error = response.error;
        if (!error) {
            const QString path = Documents::filePath(fileName);
            const QString reason = fileName.contains(QLatin1Char('/'))
                                       ? QStringLiteral("the file name may not name a folder")
                                       : writeAtomically(path, response.body);
            if (reason.isNull()) {
                DatabaseHelper::sharedInstance().replaceDatabase(path);
            } else {
                error = HttpError{-1, QStringLiteral("could not write %1: %2").arg(fileName, reason)};
            }
        }
        if (completion) {
            completion(error);
        }
        NetworkActivity::transferEnded();
    });
}

}  // namespace kivo
