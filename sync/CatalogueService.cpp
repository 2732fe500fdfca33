#include "sync/CatalogueService.h"

#include "platform/core/Configuration.h"
#include "platform/core/Logging.h"
#include "store/DataUpdateManager.h"
#include "store/DeviceManager.h"
#include "sync/LastContact.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace kivo {

const QString CatalogueService::kDownloadSqlitePath = QStringLiteral("/api/DeviceServices/DownloadSqlite");
const QString CatalogueService::kUploadLogFeedPath = QStringLiteral("/api/DeviceServices/UploadLogFeed");
const QString CatalogueService::kCatalogueInfoPath = QStringLiteral("/api/DeviceServices/CatalogueInfo");

QString CatalogueService::baseUrl()
{
    QString base = Configuration::shared().value(Configuration::kServiceUrl).toString().trimmed();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base.isEmpty() ? QString() : base;
}

QString CatalogueService::urlForPath(const QString& path)
{
    const QString base = baseUrl();
    return base.isNull() ? QString() : base + path;
}

void CatalogueService::authorise(HttpRequest& request)
{
    const QString token = DeviceManager::getToken();
    if (!token.isEmpty()) {
        request.headers.append({QByteArrayLiteral("Token"), token.toUtf8()});
    }
    request.redirects = Redirects::SameOrigin;
}

namespace {

// The service's answer read as yes or no; see checkForUpdate.
bool isNewer(const HttpResponse& response)
{
    if (response.error) {
        qCInfo(lcSync, "catalogue update check failed: %s", qUtf8Printable(response.error->description));
        return false;
    }
    if (response.status != 200) {
        qCInfo(lcSync, "catalogue update check answered %d", response.status);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcSync, "catalogue update check: the answer is not a JSON object");
        return false;
    }
    const QJsonValue value = document.object().value(QStringLiteral("last_update"));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        qCWarning(lcSync, "catalogue update check: the answer has no last_update number");
        return false;
    }
    const Date installed = DataUpdateManager().lastUpdateDate();
    if (!installed) {
        return true;
    }
    // The installed date is held to the millisecond; the offer is compared at
    // the same resolution, so the catalogue already installed never counts as
    // newer than itself.
    const double offeredMs = std::floor(value.toDouble() * 1000.0);
    return offeredMs > static_cast<double>(installed->toMSecsSinceEpoch());
}

}  // namespace

void CatalogueService::checkForUpdate(std::function<void(bool newerAvailable)> completion)
{
    const QString url = urlForPath(kCatalogueInfoPath);
    if (url.isNull()) {
        qCInfo(lcSync, "no service_url configured; no catalogue update check");
        if (completion) {
            completion(false);
        }
        return;
    }
    HttpRequest request;
    request.url = url;
    authorise(request);
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](const HttpResponse& response) {
        LastContact::note(LastContact::Peer::CatalogueService, response);
        const bool newer = isNewer(response);
        if (completion) {
            completion(newer);
        }
    });
}

}  // namespace kivo
