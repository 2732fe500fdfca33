#pragma once

#include "sync/CatalogueService.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace kivo {

// Brings the installed catalogue up to the newest through the delta the
// service offered: fetches it (GET /api/DeviceServices/DownloadDelta?from_ms=
// with the stored token, into Documents/catalogueDelta.patchset, within the
// download's size bound), applies it to a copy of the installed catalogue,
// and keeps the result only when its content digest is the service's (the
// answer's "Catalogue-Digest", else the report's) and it passes the
// acceptance check. The result then takes the full download's place as
// Documents/newDatabase.sqlite and goes the same way: replaceDatabase() with
// it, then the home screen's completion. Made fresh for each use.
//
// Threads: download() from any thread; the rest runs on the HTTP client's
// thread, as the full download's installation does.
class DeltaDownload {
public:
    static const QString kDeltaFileName;    // "catalogueDelta.patchset"
    static const QString kPatchedFileName;  // "patchedDatabase.sqlite", the copy being patched

    // Null: installed. Otherwise why the delta was not used; nothing was
    // installed and the caller falls back to the full download.
    using Completion = std::function<void(const QString& failure)>;

    // `configuration` holds the values that name the service and bound a
    // download.
    explicit DeltaDownload(QVariantMap configuration);

    // Needs offer.prefersDelta().
    void download(const CatalogueOffer& offer, Completion completion);

private:
    QVariantMap configuration_;
};

}  // namespace kivo
