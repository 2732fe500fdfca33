#pragma once

#include "tools/service/CatalogueShelf.h"
#include "tools/service/ContentCoding.h"
#include "tools/service/ServiceMessages.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kivo::service {

// The service's catalogue answers, over the shelf of served catalogues:
//
// GET /api/DeviceServices/CatalogueInfo[?from_ms=N]: {"last_update": <seconds
// since 1970>, "size": <bytes of the file>} of the newest catalogue. A kiosk
// that names its own catalogue's date (whole milliseconds) also learns
// whether a delta from it exists: "delta": {"size": <bytes>} and "digest",
// the newest catalogue's content digest. 404 without a catalogue.
//
// GET /api/DeviceServices/DownloadSqlite: the newest catalogue file.
// GET /api/DeviceServices/DownloadDelta?from_ms=N: the patchset from the
// catalogue of that date to the newest, with the newest's content digest in
// the "Catalogue-Digest" header; 404 when there is none.
//
// Both downloads are compressed when the request accepts zstd or gzip (see
// ContentCoding), each file's compressed form made once and kept while the
// file stays as it is, and answer a single byte range ("Range: bytes=N-" or
// "bytes=N-M") of the chosen form with 206, unless an If-Range names another
// validator than the answer's ETag or Last-Modified, which gets the whole
// answer again. Every download carries its ETag (one per form) and the file's
// Last-Modified.
//
// Ownership: owns the shelf and the cache of compressed forms.
// Threads: any thread; one lock guards the cache.
class CatalogueRoutes {
public:
    explicit CatalogueRoutes(QString fileOrFolder);

    CatalogueShelf& shelf() { return shelf_; }

    void answerInfo(const ServiceRequest& request, ServiceResponse& response);
    void answerFile(const ServiceRequest& request, ServiceResponse& response);
    void answerDelta(const ServiceRequest& request, ServiceResponse& response);

private:
    using Bytes = std::shared_ptr<const std::string>;
    // The form of `identity` (known by `key`) in `coding`, made once.
    Bytes encodedLocked(const std::string& key, Coding coding, const Bytes& identity);
    // The whole answer, or the range asked for, of one representation.
    void answerRepresentation(const ServiceRequest& request, ServiceResponse& response, const std::string& key,
                              const std::string& lastModified, const Bytes& identity);

    CatalogueShelf shelf_;
    std::mutex mutex_;
    std::map<std::string, Bytes> encoded_;
    std::deque<std::string> encodedOrder_;  // oldest first, for the cache's bound
};

}  // namespace kivo::service
