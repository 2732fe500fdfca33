#pragma once

#include "platform/core/HttpClient.h"

#include <QVariantMap>

#include <functional>
#include <optional>

namespace kivo {

// The catalogue update as the home screen runs it while it loads.
class CatalogueUpdate {
public:
    static const QString kDownloadFileName;  // "newDatabase.sqlite"

    // Asks the catalogue service whether a newer catalogue exists and, when it
    // does, downloads it with downloadCompleted() as the completion: through
    // the delta from the installed catalogue when the service offers one
    // smaller than the file (DeltaDownload), else, or when the delta is not
    // used (logged with the reason), the whole file (DownloadAgent). Returns at
    // once; everything after runs on the HTTP client's thread. An installed
    // catalogue posts kDatabaseReplacedNotification from there. `reported`,
    // when given, learns the service's answer (on the HTTP client's thread)
    // before any download starts. `configuration` names the service and
    // bounds the download.
    static void start(const QVariantMap& configuration, std::function<void(bool newerAvailable)> reported = {});

    // The home screen's download completion: logs "Database download failed:
    // %@" on an error; otherwise asks DatabaseHelper to install
    // Documents/newDatabase.sqlite once more when the file is still there
    // (the download agent removes it once installed or refused).
    static void downloadCompleted(const std::optional<HttpError>& error);
};

}  // namespace kivo
