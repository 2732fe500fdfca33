/*
 * Asks the service whether a newer catalogue exists and turns its JSON answer into an offer; it
 * also builds the service URLs and adds the device token to requests. checkForUpdate reads the
 * installed date once, sends it with the question and keeps it for the reply, so both sides of the
 * comparison use one date. offerIn checks the answer step by step and returns early at the first
 * failure, with newer left at its default.
 */
#include "sync/CatalogueService.h"

#include "platform/core/Configuration.h"
#include "platform/core/Logging.h"
#include "store/DataUpdateManager.h"
#include "store/DeviceManager.h"
#include "sync/LastContact.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <cmath>

namespace kivo {

const QString CatalogueService::kDownloadSqlitePath = QStringLiteral("/api/DeviceServices/DownloadSqlite");
const QString CatalogueService::kUploadLogFeedPath = QStringLiteral("/api/DeviceServices/UploadLogFeed");
const QString CatalogueService::kCatalogueInfoPath = QStringLiteral("/api/DeviceServices/CatalogueInfo");
const QString CatalogueService::kDownloadDeltaPath = QStringLiteral("/api/DeviceServices/DownloadDelta");

CatalogueService::CatalogueService(QVariantMap configuration) : configuration_(std::move(configuration)) {}

QString CatalogueService::baseUrl() const
{
    QString base = configuration_.value(Configuration::kServiceUrl).toString().trimmed();
    // The paths begin with a slash, so a base ending in "x//" is cut to "x" to avoid a double one.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    // A blank setting can end up empty without being null; urlForPath tests for null, so both
    // become null here.
    return base.isEmpty() ? QString() : base;
}

QString CatalogueService::urlForPath(const QString& path) const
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
    // A request that may carry the token follows redirects within its own origin and no further.
    request.redirects = Redirects::SameOrigin;
}

namespace {

// A size member: a whole number of bytes, else none.
std::optional<qint64> sizeIn(const QJsonObject& object)
{
    const QJsonValue value = object.value(QStringLiteral("size"));
    const double size = value.toDouble(-1);
    // A double holds whole numbers exactly up to 2 to the power 53, about 9.007e15, so the 9e15
    // limit keeps the cast exact. Values such as 10.5, -1 or a text give no size.
    if (!value.isDouble() || !std::isfinite(size) || size < 0 || size != std::floor(size) || size > 9e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(size);
}

bool isDigest(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

// The service's answer read as an offer; see checkForUpdate.
CatalogueOffer offerIn(const HttpResponse& response, const Date& installed)
{
    CatalogueOffer offer;
    // Filled before the checks, so an offer from a failed check still carries the installed date.
    if (installed) {
        offer.installedMs = installed->toMSecsSinceEpoch();
    }
    if (response.error) {
        qCInfo(lcSync, "catalogue update check failed: %s", qUtf8Printable(response.error->description));
        return offer;
    }
    if (response.status != 200) {
        qCInfo(lcSync, "catalogue update check answered %d", response.status);
        return offer;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcSync, "catalogue update check: the answer is not a JSON object");
        return offer;
    }
    const QJsonObject answer = document.object();
    const QJsonValue value = answer.value(QStringLiteral("last_update"));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        qCWarning(lcSync, "catalogue update check: the answer has no last_update number");
        return offer;
    }
    offer.fullSize = sizeIn(answer);
    if (const QJsonValue delta = answer.value(QStringLiteral("delta")); delta.isObject()) {
        const QString digest = answer.value(QStringLiteral("digest")).toString();
        // A delta is taken up when a well-formed digest comes with it; otherwise the offer keeps
        // just the full size.
        if (isDigest(digest)) {
            offer.deltaSize = sizeIn(delta.toObject());
            offer.digest = digest;
        }
    }
    // The installed date is held to the millisecond; the offer is compared at
    // the same resolution, so the catalogue already installed never counts as
    // newer than itself.
    const double offeredMs = std::floor(value.toDouble() * 1000.0);
    // last_update is in seconds: 5.1239 becomes 5123 and is not newer than an installed 5123. With
    // nothing installed the first test decides, and the empty installedMs is not read.
    offer.newer = !installed || offeredMs > static_cast<double>(*offer.installedMs);
    return offer;
}

}  // namespace

QString CatalogueService::kioskName() const
{
    const QString configured = configuration_.value(Configuration::kKioskName).toString().trimmed();
    return configured.isEmpty() ? QSysInfo::machineHostName() : configured;
}

void CatalogueService::checkForUpdate(std::function<void(const CatalogueOffer& offer)> completion) const
{
    QString url = urlForPath(kCatalogueInfoPath);
    if (url.isNull()) {
        qCInfo(lcSync, "no service_url configured; no catalogue update check");
        // The completion runs here before checkForUpdate returns, so a caller must be ready for an
        // answer inside its own call.
        if (completion) {
            completion(CatalogueOffer());
        }
        return;
    }
    const Date installed = DataUpdateManager().lastUpdateDate();
    QString query;
    if (installed) {
        query += QStringLiteral("from_ms=%1&").arg(installed->toMSecsSinceEpoch());
    }
    // Percent-encoding keeps a name from splitting the query: "A&B" is sent as "A%26B".
    query += QStringLiteral("name=%1&version=%2")
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(kioskName())),
                      QString::fromLatin1(QUrl::toPercentEncoding(QCoreApplication::applicationVersion())));
    HttpRequest request;
    request.url = url + QLatin1Char('?') + query;
    authorise(request);
    // The handler copies the date, owns the completion and does not capture this, so the service
    // object need not outlive the request.
    HttpClient::shared().send(std::move(request), [installed, completion = std::move(completion)](
                                                      const HttpResponse& response) {
        // Noted before offerIn judges the response, so failed ones are passed on too.
        LastContact::note(LastContact::Peer::CatalogueService, response);
        const CatalogueOffer offer = offerIn(response, installed);
        if (completion) {
            completion(offer);
        }
    });
}

}  // namespace kivo
