#include "sync/CatalogueUpdate.h"

#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"
#include "sync/DownloadAgent.h"

namespace kivo {

const QString CatalogueUpdate::kDownloadFileName = QStringLiteral("newDatabase.sqlite");

void CatalogueUpdate::start(std::function<void(bool newerAvailable)> reported)
{
    CatalogueService::checkForUpdate([reported = std::move(reported)](bool newerAvailable) {
        if (reported) {
            reported(newerAvailable);
        }
        if (!newerAvailable) {
            return;
        }
        const QString url = CatalogueService::urlForPath(CatalogueService::kDownloadSqlitePath);
        if (url.isNull()) {
            return;
        }
        DownloadAgent().download(url, kDownloadFileName, &CatalogueUpdate::downloadCompleted);
    });
}

void CatalogueUpdate::downloadCompleted(const std::optional<HttpError>& error)
{
    if (error) {
        qCWarning(lcSync, "Database download failed: %s", qUtf8Printable(error->description));
        return;
    }
    DatabaseHelper::sharedInstance().replaceDatabase(Documents::filePath(kDownloadFileName));
}

}  // namespace kivo
