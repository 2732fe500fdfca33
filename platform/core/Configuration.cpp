#include "platform/core/Configuration.h"

#include "platform/core/Bundle.h"
#include "platform/core/PropertyList.h"

#include <QMutex>

#include <optional>

namespace kivo {

const QString Configuration::kAnalyticsKey = QStringLiteral("analytics_key");
const QString Configuration::kHomePageTimeout = QStringLiteral("home_page_timeout");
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

namespace {
QMutex gMutex;
std::optional<QVariantMap> gShared;
}  // namespace

QVariantMap Configuration::load()
{
    const QString path = Bundle::pathForResource(QStringLiteral("perfume-config"), QStringLiteral("plist"));
    if (path.isEmpty()) {
        return {};
    }
    const auto value = PropertyList::readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        return {};
    }
    return value->toMap();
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

}  // namespace kivo
