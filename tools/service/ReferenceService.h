#pragma once

#include "tools/service/CatalogueRoutes.h"
#include "tools/service/ServiceHttpServer.h"
#include "tools/service/ServiceOptions.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace kivo::service {

class LogStore;

// The reference catalogue service and image server:
//   GET  /api/DeviceServices/CatalogueInfo   {"last_update": <seconds since 1970>}
//   GET  /api/DeviceServices/DownloadSqlite  the catalogue file
//   GET  /api/DeviceServices/DownloadDelta   a patchset from an older catalogue to the newest
//   POST /api/DeviceServices/UploadLogFeed   a JSON array of log records, kept in the store
//   GET  /md/<name>, /lg/<name>              pictures, from a folder or rendered
//   POST /matomo.php                         analytics hits in Matomo's bulk form, each logged
//   GET  /fleet                              the fleet page, for an operator token (FleetPage)
// The interface checks "Token" against the accepted tokens and answers 401
// otherwise, before any body is read; pictures are public, as the kiosk
// fetches them without headers. The store keeps a fingerprint of the sending
// token, never the token; an upload sent again is answered 200 and stored once.
// An update report that names its kiosk (?name=, with &version= and the
// catalogue's from_ms) is kept in the store for the fleet page, so that any
// instance over the same store shows the whole fleet.
//
// Ownership: owns its HTTP server and store; stop() may be called from any
// thread and makes listen() return.
//
// Threads: listen() serves on its caller's thread until stop(), which any
// thread may call; requests are read on the server's own thread and answered
// on its pool of workers.
class ReferenceService {
public:
    explicit ReferenceService(ServiceOptions options);
    ~ReferenceService();
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;

    // Opens the store and binds the listening socket (never beside another
    // program on the same port); returns the port, or -1 with `error` set.
    int bind(QString& error);
    // Serves until stop().
    void listen();
    void stop();

    // What is wrong with `--catalogue` (none given, missing, empty, not a
    // catalogue, a folder without one), for a warning at start; empty when
    // it names a catalogue to serve. A folder may be filled later.
    static QString catalogueWarning(const QString& catalogue);

    // The first 16 hex digits of the token's SHA-256, as the store keeps it.
    static QString tokenFingerprint(const QString& token);

private:
    std::optional<ServiceResponse> admit(const ServiceRequest& head) const;
    void handle(const ServiceRequest& request, ServiceResponse& response);
    // The faults that every answer can show; true when the answer is made.
    bool misbehave(ServiceResponse& response);
    std::optional<QString> acceptedTokenFingerprint(const ServiceRequest& request) const;
    // Whether the request carries an operator token (basic authentication's
    // password, or the "Token" header).
    bool isOperator(const ServiceRequest& request) const;
    void answerFleet(const ServiceRequest& request, ServiceResponse& response);

    ServiceOptions options_;
    CatalogueRoutes catalogues_;
    std::unique_ptr<ServiceHttpServer> server_;
    std::unique_ptr<LogStore> store_;
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

}  // namespace kivo::service
