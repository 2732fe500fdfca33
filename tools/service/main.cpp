// kivo-service: the reference catalogue service and image server, for the
// end-to-end tests and for demos next to the kiosk.

#include "tools/common/CommandLine.h"
#include "tools/common/StopSignals.h"
#include "tools/service/ReferenceService.h"
#include "util/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT are taken by a thread of their own, which stops the
    // server; every other thread, started below, inherits the blocked mask.
    const sigset_t stopSignals = kivo::tools::blockStopSignals();

    QCoreApplication app(argc, argv);
    kivo::service::ServiceOptions options;
    options.bundledCatalogue = QDir(kivo::InstallLayout::bundleForProgramIn(QCoreApplication::applicationDirPath()))
                                   .filePath(QStringLiteral("perfume_database.sqlite"));
    if (const auto status = kivo::tools::readCommandLine("kivo-service", options, kivo::service::parseOptions,
                                                         kivo::service::usage())) {
        return *status;
    }
    if (options.tokens.isEmpty()) {
        std::fprintf(stderr, "kivo-service: no --token given: every request to the service interface is refused\n");
    }

    const QString catalogueWarning = kivo::service::ReferenceService::catalogueWarning(options.catalogue);
    if (!catalogueWarning.isEmpty()) {
        std::fprintf(stderr, "kivo-service: warning: %s\n", qUtf8Printable(catalogueWarning));
    }

    kivo::service::ReferenceService service(options);
    QString error;
    const int port = service.bind(error);
    if (port < 0) {
        std::fprintf(stderr, "kivo-service: %s\n", qUtf8Printable(error));
        return 1;
    }

    std::thread signalWaiter([&service, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        service.stop();
    });

    std::printf("kivo-service listening on http://%s:%d\n", options.host.c_str(), port);
    std::fflush(stdout);
    service.listen();

    // listen() also returns when the server fails; wake the waiter so that
    // the process can end either way. SIGTERM is blocked on every thread and
    // only taken by the waiter's sigwait, so it ends no thread.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
    signalWaiter.join();
    return 0;
}
