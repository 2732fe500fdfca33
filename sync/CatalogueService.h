#pragma once

#include "platform/core/HttpClient.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kivo {

// The service's update report as the kiosk reads it.
struct CatalogueOffer {
    // Whether a newer catalogue than the installed one is available.
    bool newer = false;
    // The installed catalogue's date in whole milliseconds, as the report's
    // request named it; none when the installed catalogue has none.
    std::optional<qint64> installedMs;
    // The full file's size, when the service said it.
    std::optional<qint64> fullSize;
    // When the service offers a delta from the installed catalogue to the
    // newest: its size and the newest catalogue's content digest.
    std::optional<qint64> deltaSize;
    QString digest;

    // A delta is worth asking for: offered, and smaller than the full file.
    bool prefersDelta() const
    {
        return newer && installedMs && deltaSize && !digest.isEmpty() && (!fullSize || *deltaSize < *fullSize);
    }
};

// The catalogue service's interface as the kiosk speaks it: the base address
// from the configuration key "service_url" (a trailing slash is tolerated)
// followed by fixed paths, and the "Token" header from the user defaults on
// every request, left out when no token is stored. The token is never logged.
class CatalogueService {
public:
    static const QString kDownloadSqlitePath;  // "/api/DeviceServices/DownloadSqlite"
    static const QString kUploadLogFeedPath;   // "/api/DeviceServices/UploadLogFeed"
    static const QString kCatalogueInfoPath;   // "/api/DeviceServices/CatalogueInfo"
    static const QString kDownloadDeltaPath;   // "/api/DeviceServices/DownloadDelta"

    // `configuration` holds the values that name the service ("service_url")
    // and the kiosk ("kiosk_name").
    explicit CatalogueService(QVariantMap configuration);

    // The configured base address without its trailing slashes; null when the
    // configuration names none.
    QString baseUrl() const;
    // The base address followed by `path`; null when no base address is set.
    QString urlForPath(const QString& path) const;

    // Adds the "Token" header when a token is stored, and lets redirects be
    // followed only within the service's own origin, so the token never
    // travels to another host.
    static void authorise(HttpRequest& request);

    // The name the kiosk gives itself in its update report: "kiosk_name" of
    // the configuration, else the machine's host name.
    QString kioskName() const;

    // Asks the service whether it has a newer catalogue than the installed
    // one, naming the installed catalogue's date (?from_ms=, whole
    // milliseconds) so that the service can offer a delta from it, and the
    // kiosk itself for the retailer's fleet page (&name= and &version=, the
    // program's version). Newer only
    // for a 200 answer holding {"last_update": <seconds since 1970>} whose
    // number is later than the installed catalogue's last update (or when the
    // installed catalogue has none); every other answer, a transport failure,
    // malformed JSON or a missing base address mean no. "size", "delta":
    // {"size": N} and "digest" are read when present and well formed, and
    // ignored otherwise. Returns at once; `completion` runs once, on the HTTP
    // client's thread.
    void checkForUpdate(std::function<void(const CatalogueOffer& offer)> completion) const;

private:
    QVariantMap configuration_;
};

}  // namespace kivo
