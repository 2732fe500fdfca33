// kivo-service: the reference catalogue service and image server, for the
// end-to-end tests and for demos next to the kiosk.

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
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    kivo::service::ServiceOptions options;
    options.bundledCatalogue = QDir(kivo::InstallLayout::bundleForProgramIn(QCoreApplication::applicationDirPath()))
                                   .filePath(QStringLiteral("perfume_database.sqlite"));
    QString error;
    bool help = false;
    if (!kivo::service::parseOptions(arguments, options, error, help)) {
        std::fprintf(stderr, "kivo-service: %s\n%s", qUtf8Printable(error), qUtf8Printable(kivo::service::usage()));
        return 2;
    }
    if (help) {
        std::fputs(qUtf8Printable(kivo::service::usage()), stdout);
        return 0;
    }
    if (options.tokens.isEmpty()) {
        std::fprintf(stderr, "kivo-service: no --token given: every request to the service interface is refused\n");
    }

    kivo::service::ReferenceService service(options);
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
    // the process can end either way.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return 0;
}
