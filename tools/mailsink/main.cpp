// kivo-mailsink: a small SMTP server that keeps every message it is sent in
// a folder, for the kiosk's demo and tests. It relays nothing.

#include "tools/mailsink/SmtpSink.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT are waited for below; the sink's threads inherit the
    // blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    kivo::mailsink::SinkOptions options;
    QString error;
    bool help = false;
    if (!kivo::mailsink::parseOptions(arguments, options, error, help)) {
        std::fprintf(stderr, "kivo-mailsink: %s\n%s", qUtf8Printable(error), qUtf8Printable(kivo::mailsink::usage()));
        return 2;
    }
    if (help) {
        std::fputs(qUtf8Printable(kivo::mailsink::usage()), stdout);
        return 0;
    }
    kivo::mailsink::SmtpSink sink(options);
    const int port = sink.start(error);
    if (port < 0) {
        std::fprintf(stderr, "kivo-mailsink: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::printf("kivo-mailsink listening on smtp://%s:%d%s%s\n", options.host.c_str(), port,
                options.folder.isEmpty() ? "" : ", messages in ", qUtf8Printable(options.folder));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    sink.stop();
    return 0;
}
