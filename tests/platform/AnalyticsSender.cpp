// A kiosk's tracker in a process of its own, for the test that kills it in
// the middle of a send: queues COUNT screen views named "Screen <n>" for the
// Matomo address URL, then waits to be killed.
//   analytics_sender QUEUE URL COUNT

#include "platform/core/MatomoAnalyticsTracker.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: analytics_sender QUEUE URL COUNT\n", stderr);
        return 2;
    }
    kivo::MatomoAnalyticsTracker::Settings settings;
    settings.queuePath = arguments[1];
    settings.endpoint = arguments[2];
    settings.siteId = QStringLiteral("3");
    settings.visitorId = QStringLiteral("0123456789abcdef");
    settings.flushDelay = std::chrono::milliseconds(0);
    kivo::MatomoAnalyticsTracker tracker(settings);
    const int count = arguments[3].toInt();
    for (int i = 0; i < count; ++i) {
        tracker.sendScreenView(QStringLiteral("Screen %1").arg(i));
    }
    std::puts("queued");
    std::fflush(stdout);
    // Bounded, so that a parent that fails to kill it does not leave it behind.
    QThread::sleep(60);
    return 0;
}
