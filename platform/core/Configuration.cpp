#include "platform/core/Configuration.h"

#include "platform/core/Bundle.h"
#include "platform/core/Logging.h"
#include "platform/core/PropertyList.h"
#include "util/InstallLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>

#include <optional>

namespace kivo {

const QString Configuration::kAnalyticsKey = QStringLiteral("analytics_key");
const QString Configuration::kHomePageTimeout = QStringLiteral("home_page_timeout");
const QString Configuration::kAccessibleTimeoutFactor = QStringLiteral("accessible_timeout_factor");
const QString Configuration::kSpeechOutput = QStringLiteral("speech_output");
const QString Configuration::kRetailer = QStringLiteral("retailer");
const QString Configuration::kLanguages = QStringLiteral("languages");
const QString Configuration::kConsolidatedBrandSearchOn = QStringLiteral("consolidated_brand_search_on");
const QString Configuration::kExploreItems = QStringLiteral("explore_items");
const QString Configuration::kImageLocation = QStringLiteral("image_location");
const QString Configuration::kShareBrandImage = QStringLiteral("share_brand_image");
const QString Configuration::kEmailLink = QStringLiteral("email_link");
const QString Configuration::kServiceUrl = QStringLiteral("service_url");
const QString Configuration::kAnalyticsUrl = QStringLiteral("analytics_url");
const QString Configuration::kAnalyticsSiteId = QStringLiteral("analytics_site_id");
const QString Configuration::kAnalyticsDimensions = QStringLiteral("analytics_dimensions");
const QString Configuration::kAnalyticsQueueLimit = QStringLiteral("analytics_queue_limit");
const QString Configuration::kSmtpUrl = QStringLiteral("smtp_url");
const QString Configuration::kSmtpFrom = QStringLiteral("smtp_from");
const QString Configuration::kPrinter = QStringLiteral("printer");
const QString Configuration::kProductUrl = QStringLiteral("product_url");
const QString Configuration::kCaFile = QStringLiteral("ca_file");

namespace {
QMutex gMutex;
std::optional<QVariantMap> gShared;
}  // namespace

QString Configuration::overlayPath()
{
    return QDir(InstallLayout::configurationDirectory()).filePath(QStringLiteral("perfume-config.plist"));
}

QVariantMap Configuration::load()
{
    QVariantMap config;
    const QString path = Bundle::pathForResource(QStringLiteral("perfume-config"), QStringLiteral("plist"));
    if (!path.isEmpty()) {
        const auto value = PropertyList::readFile(path);
        if (value && value->typeId() == QMetaType::QVariantMap) {
            config = value->toMap();
        }
    }

    // The retailer's overlay wins key by key; what it lacks comes from the
    // bundle. A broken overlay must not take the kiosk down with it, nor leave
    // it half-configured: it is ignored whole.
    const QString overlay = overlayPath();
    if (!QFileInfo::exists(overlay)) {
        return config;
    }
    const auto value = PropertyList::readFile(overlay);
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        qCWarning(lcPlatform, "configuration %s ignored: it is not a readable property-list dictionary",
                  qUtf8Printable(overlay));
        return config;
    }
    const QVariantMap overrides = value->toMap();
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        config.insert(it.key(), it.value());
    }
    return config;
}

QVariantMap Configuration::shared()
{
    QMutexLocker lock(&gMutex);
    if (!gShared) {
        gShared = load();
    }
    return *gShared;
}

void Configuration::resetShared()
{
    QMutexLocker lock(&gMutex);
    gShared.reset();
}

QVariantMap Configuration::maskedForLog(const QVariantMap& config)
{
    static const QRegularExpression secret(QStringLiteral("pass|secret|token|credential|smtp_user"),
                                           QRegularExpression::CaseInsensitiveOption);
    QVariantMap shown = config;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (secret.match(it.key()).hasMatch()) {
            it.value() = QStringLiteral("(hidden)");
        }
    }
    return shown;
}

QByteArray Configuration::logText(const QVariantMap& config)
{
    return QJsonDocument(QJsonObject::fromVariantMap(maskedForLog(config))).toJson(QJsonDocument::Compact);
}

}  // namespace kivo
