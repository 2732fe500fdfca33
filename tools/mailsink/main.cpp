// kivo-mailsink: a small SMTP server that keeps every message it is sent in
// a folder, for the kiosk's demo and tests. It relays nothing.

#include "tools/common/CommandLine.h"
#include "tools/common/StopSignals.h"
#include "tools/mailsink/SmtpSink.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT are waited for below; the sink's threads inherit the
    // blocked mask.
    const sigset_t stopSignals = kivo::tools::blockStopSignals();

    QCoreApplication app(argc, argv);
    kivo::mailsink::SinkOptions options;
    if (const auto status = kivo::tools::readCommandLine("kivo-mailsink", options, kivo::mailsink::parseOptions,
                                                         kivo::mailsink::usage())) {
        return *status;
    }
    QString error;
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
