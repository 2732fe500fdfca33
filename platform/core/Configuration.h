#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kivo {

// The configuration dictionary: the read-only contents of the bundle resource
// "perfume-config.plist", with the retailer's overlay of the same name in the
// configuration folder (InstallLayout::configurationDirectory(), "/etc/kivo")
// read over it key by key. A missing or unreadable bundle file gives an empty
// dictionary, so every key reads as absent; an overlay that does not parse as
// a dictionary is ignored whole, with one log line.
class Configuration {
public:
    // Reads the resource and the overlay afresh.
    static QVariantMap load();
    // The overlay file's path, present or not.
    static QString overlayPath();
    // The dictionary loaded once per process (at launch, or at first use).
    static QVariantMap shared();
    // Drops the process copy, so that the next shared() reads the file again; for tests.
    static void resetShared();

    // The dictionary as the diagnostic log may show it: the values of keys
    // that look like secrets (passwords, tokens, credentials, the mail
    // login) are replaced by "(hidden)".
    static QVariantMap maskedForLog(const QVariantMap& config);
    // The same as one line of compact JSON.
    static QByteArray logText(const QVariantMap& config);

    // Keys of the dictionary.
    static const QString kAnalyticsKey;              // "analytics_key"
    static const QString kHomePageTimeout;           // "home_page_timeout"
    static const QString kAccessibleTimeoutFactor;   // "accessible_timeout_factor": more time in accessible mode
    static const QString kSpeechOutput;              // "speech_output": a file that takes the speech instead
    static const QString kRetailer;                  // "retailer"
    static const QString kLanguages;                 // "languages"
    static const QString kConsolidatedBrandSearchOn; // "consolidated_brand_search_on"
    static const QString kExploreItems;              // "explore_items"
    static const QString kImageLocation;             // "image_location"
    static const QString kShareBrandImage;           // "share_brand_image"
    static const QString kEmailLink;                 // "email_link"
    static const QString kServiceUrl;                // "service_url"
    static const QString kAnalyticsUrl;              // "analytics_url": Matomo's tracking address
    static const QString kAnalyticsSiteId;           // "analytics_site_id"
    static const QString kAnalyticsDimensions;       // "analytics_dimensions": event field -> custom dimension id
    static const QString kAnalyticsQueueLimit;       // "analytics_queue_limit": hits kept while unsent
    static const QString kSmtpUrl;                   // "smtp_url"
    static const QString kSmtpFrom;                  // "smtp_from"
    static const QString kPrinter;                   // "printer"
    static const QString kProductUrl;                // "product_url"
    static const QString kCaFile;                    // "ca_file": the shop's own CA certificates (PEM)
};

}  // namespace kivo
