#pragma once

#include "platform/core/ConfigurationSchema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kivo {

// The configuration dictionary: the read-only contents of the bundle resource
// "perfume-config.plist" (the shop defaults), with the retailer's overlay of
// the same name in the configuration folder
// (InstallLayout::configurationDirectory(), "/etc/kivo") read over it key by
// key. An overlay key whose value is an empty string removes that key. Every
// value is checked against ConfigurationSchema: one the kiosk cannot use is
// left out, so the bundle's value (the shop default) or none serves, and a
// finding with file and line says why. An overlay that cannot be read (no
// access, not a property-list dictionary) is replaced by the last overlay read
// successfully, a copy kept in the documents folder; without one the
// configuration is unusable and the kiosk shows its out-of-order page.
//
// Ownership: the shared reading is one process-wide copy, made at first use.
// Threads: any thread; the shared copy is guarded by a lock.
class Configuration {
public:
    // Where the overlay's values came from.
    enum class Overlay {
        None,      // no overlay file: the bundle's values
        Read,      // the overlay, read now
        LastGood,  // the overlay could not be read: its last good copy
        Unusable,  // the overlay could not be read and no good copy was kept
    };

    // One reading of the bundle and the overlay.
    struct Reading {
        QVariantMap values;                    // what the kiosk uses
        QList<ConfigurationFinding> findings;  // every problem, with file and line
        Overlay overlay = Overlay::None;
        QString overlayFile;                   // the file the overlay's values came from
        QByteArray overlayData;                // its bytes, when read now
    };

    // Reads the resource and the overlay afresh; writes nothing.
    static Reading read();
    // The values of read().
    static QVariantMap load();
    // The overlay file's path, present or not.
    static QString overlayPath();
    // The copy of the last overlay read successfully, in the documents folder.
    static QString lastGoodPath();
    // Keeps the overlay of `reading` as the last good copy when it was read
    // now and differs from the kept one; false when it could not be written.
    static bool keepLastGood(const Reading& reading);
    // The dictionary loaded once per process (at launch, or at first use).
    static QVariantMap shared();
    // The reading behind shared().
    static Reading sharedReading();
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
    static const QString kReachMode;                 // "reach_mode": the canvas at the foot of a tall display
    static const QString kLargeText;                 // "large_text": texts half as large again, always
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
    static const QString kCatalogueDownloadLimit;    // "catalogue_download_limit": bytes
    static const QString kCaFile;                    // "ca_file": the shop's own CA certificates (PEM)
    static const QString kKioskName;                 // "kiosk_name": the name the fleet page shows
};

}  // namespace kivo
