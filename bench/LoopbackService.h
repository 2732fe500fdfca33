#pragma once

// kivo-service on a free loopback port, serving a shelf of catalogues to the
// benchmarks that download from it.

#include "tools/service/ReferenceService.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <thread>

namespace kivo::bench {

// Ownership: owns the service and the thread it serves on.
// Threads: made and destroyed on one thread; the service answers on its own.
class LoopbackService {
public:
    // Serves the catalogues of the folder `shelf` to `token`, keeping its log
    // store in the file `store`.
    LoopbackService(const QString& shelf, const QString& store, const QString& token)
    {
        service::ServiceOptions options;
        options.port = 0;
        options.catalogue = shelf;
        options.store = store;
        options.tokens = {token};
        service_ = std::make_unique<service::ReferenceService>(options);
        QString error;
        port_ = service_->bind(error);
        if (port_ < 0) {
            std::fprintf(stderr, "kivo-service could not start: %s\n", qUtf8Printable(error));
            return;
        }
        serving_ = std::thread([this] { service_->listen(); });
    }
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;
    ~LoopbackService() { stop(); }

    // False when the service could not start (the reason is printed).
    bool isRunning() const { return port_ >= 0; }
    // The base of the catalogue routes: "http://127.0.0.1:PORT/api/DeviceServices/".
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/api/DeviceServices/").arg(port_); }

    void stop()
    {
        if (serving_.joinable()) {
            service_->stop();
            serving_.join();
        }
    }

private:
    std::unique_ptr<service::ReferenceService> service_;
    int port_ = -1;
    std::thread serving_;
};

}  // namespace kivo::bench
