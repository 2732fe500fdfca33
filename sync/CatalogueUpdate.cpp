#include "sync/CatalogueUpdate.h"

#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"
#include "sync/DeltaDownload.h"
#include "sync/DownloadAgent.h"

#include <QFileInfo>

namespace kivo {

const QString CatalogueUpdate::kDownloadFileName = QStringLiteral("newDatabase.sqlite");

void CatalogueUpdate::start(const QVariantMap& configuration, std::function<void(bool newerAvailable)> reported)
{
    const CatalogueService service(configuration);
    service.checkForUpdate([service, configuration, reported = std::move(reported)](const CatalogueOffer& offer) {
        if (reported) {
            reported(offer.newer);
        }
        if (!offer.newer) {
            return;
        }
        const QString url = service.urlForPath(CatalogueService::kDownloadSqlitePath);
        if (url.isNull()) {
            return;
        }
        auto downloadWhole = [url, configuration] {
            DownloadAgent(configuration).download(url, kDownloadFileName, &CatalogueUpdate::downloadCompleted);
        };
        if (!offer.prefersDelta()) {
            downloadWhole();
            return;
        }
        DeltaDownload(configuration).download(offer, [downloadWhole](const QString& failure) {
            if (failure.isNull()) {
                downloadCompleted(std::nullopt);
                return;
            }
            qCWarning(lcSync, "catalogue delta not used (%s); downloading the whole catalogue", qUtf8Printable(failure));
            downloadWhole();
        });
    });
}

void CatalogueUpdate::downloadCompleted(const std::optional<HttpError>& error)
{
    if (error) {
        qCWarning(lcSync, "Database download failed: %s", qUtf8Printable(error->description));
        return;
    }
    // The installation is asked for once more, but only while the file is
    // still there: the download agent removes it once it is installed (or
    // refused), and copying it a second time while "Database Updated" may end
    // the process at once would leave a half-made copy behind.
    const QString path = Documents::filePath(kDownloadFileName);
    if (QFileInfo::exists(path)) {
        DatabaseHelper::sharedInstance().replaceDatabase(path);
    }
}

}  // namespace kivo
