// The kiosk program: the window, and its staff and test modes (--set-token,
// --set-smtp-password, --check-config, --open-url, --tour, --drive).
#include "shell/ConfigCheckCommand.h"
#include "shell/KioskApplication.h"
#include "staff/KioskHealth.h"
#include "shell/KioskOptions.h"
#include "shell/KivoAppDelegate.h"
#include "shell/LinkChannel.h"
#include "driver/RemoteDriver.h"
#include "staff/StaffAccess.h"
#include "provision/SmtpPasswordProvisioning.h"
#include "provision/TokenProvisioning.h"
#include "driver/Tour.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/Logging.h"
#include "platform/core/ServiceManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

using namespace kivo;

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryPolicy::applyForLongRun();
    QCoreApplication::setApplicationName(QStringLiteral("kivo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KIVO_VERSION));
    // Under the service manager, log lines go to the journal with their level.
    ServiceManager::installJournalLogging();
    // No address's user name or password reaches a log line, wherever it is from.
    installLogMasking();

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    KioskOptions options;
    QString error;
    if (!KioskOptions::parse(arguments, options, error)) {
        std::fprintf(stderr, "kivo: %s\n%s", qUtf8Printable(error), qUtf8Printable(KioskOptions::usage()));
        return 2;
    }
    if (options.mode == KioskOptions::Mode::Help) {
        std::fputs(qUtf8Printable(KioskOptions::usage()), stdout);
        return 0;
    }

    // The tour writes its own settings (a language choice) into a scratch
    // folder, so a kiosk's own choice is left alone.
    QTemporaryDir tourDocuments;
    if (options.mode == KioskOptions::Mode::Tour && options.dataDir.isEmpty()) {
        options.dataDir = tourDocuments.path();
    }
    KioskApplication::applyFolders(options);

    if (options.mode == KioskOptions::Mode::SetToken || options.mode == KioskOptions::Mode::SetAnalyticsToken) {
        QCoreApplication app(argc, argv);
        return TokenProvisioning::run(stdin, options.mode == KioskOptions::Mode::SetToken
                                                 ? TokenProvisioning::Token::CatalogueService
                                                 : TokenProvisioning::Token::Analytics);
    }
    if (options.mode == KioskOptions::Mode::CheckConfig) {
        QCoreApplication app(argc, argv);
        return ConfigCheckCommand::run(stdout);
    }
    if (options.mode == KioskOptions::Mode::Status) {
        QCoreApplication app(argc, argv);
        return KioskHealth::runStatus(stdout);
    }
    if (options.mode == KioskOptions::Mode::SetStaffPin) {
        QCoreApplication app(argc, argv);
        return StaffAccess::runSetPin(stdin);
    }
    if (options.mode == KioskOptions::Mode::SetSmtpPassword) {
        QCoreApplication app(argc, argv);
        return SmtpPasswordProvisioning::run(stdin);
    }
    if (options.mode == KioskOptions::Mode::Run && !options.openUrl.isEmpty()) {
        QCoreApplication app(argc, argv);
        if (LinkServer::send(options.openUrl)) {
            return 0;
        }
        // No kiosk runs: this one starts and opens the link itself.
    }

    // The tour and the driver draw off screen where there is no display; the
    // kiosk itself needs one.
    if (!hasDisplay()) {
        if (options.mode == KioskOptions::Mode::Tour || options.mode == KioskOptions::Mode::Drive) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else {
            std::fputs("kivo: needs a display (DISPLAY or WAYLAND_DISPLAY is not set); start it in a graphical "
                       "session, or use --tour DIR or --drive, which run without one\n",
                       stderr);
            return 1;
        }
    }
    QApplication app(argc, argv);
    KioskApplication kiosk(options);

    if (options.mode == KioskOptions::Mode::Tour) {
        kiosk.launch(true);
        const QStringList written =
            Tour::run(kiosk, options.tourDir, error,
                      options.tourPace == KioskOptions::TourPace::WaitAtEachScreen ? Tour::waitForOutsideLook()
                                                                                    : Tour::ScreenHook());
        for (const QString& path : written) {
            std::printf("%s\n", qUtf8Printable(path));
        }
        if (!error.isEmpty()) {
            std::fprintf(stderr, "kivo: %s\n", qUtf8Printable(error));
            return 1;
        }
        return 0;
    }

    kiosk.launch(true);
    // Ready once the event loop runs with the first screen shown; from then on
    // the event loop itself pings the watchdog, so a hung screen stops the
    // pings and gets the kiosk restarted.
    QTimer::singleShot(0, &kiosk, [&kiosk] {
        ServiceManager::notifyReady(QStringLiteral("showing the intro screen"));
        if (const auto interval = ServiceManager::watchdogInterval(getpid())) {
            new WatchdogPinger(*interval, &kiosk);
        }
    });
    if (options.mode == KioskOptions::Mode::Drive) {
        auto* driver = new RemoteDriver(kiosk.navigationController(), kiosk.delegate(), {}, &kiosk);
        QObject::connect(driver, &RemoteDriver::quitRequested, &app, [] { QCoreApplication::exit(0); },
                         Qt::QueuedConnection);
        driver->startReadingStandardInput();
    }
    const int status = QApplication::exec();
    ServiceManager::notifyStopping();
    return status;
}
