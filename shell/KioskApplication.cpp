#include "shell/KioskApplication.h"

#include "shell/KioskAccessibility.h"
#include "shell/KivoAppDelegate.h"
#include "shell/LinkChannel.h"
#include "shell/ShellStoryboard.h"
#include "platform/core/AnalyticsTracker.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/ExitRequest.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Logging.h"
#include "platform/core/NetworkActivity.h"
#include "platform/core/SmtpSender.h"
#include "platform/core/TlsTrust.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "presentation/PresentationScreens.h"
#include "screenbase/KioskServices.h"
#include "search/SearchScreens.h"
#include "store/DatabaseHelper.h"
#include "styles/StyleScreens.h"
#include "sync/ImageManager.h"
#include "wheel/WheelScreens.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace kivo {

namespace {
constexpr int kPassesHeldMs = 500;
}  // namespace

KioskApplication::KioskApplication(const KioskOptions& options, QObject* parent)
    : QObject(parent),
      options_(options),
      configuration_(Configuration::sharedReading()),
      http_(std::make_unique<HttpClient>()),
      mail_(std::make_unique<SmtpSender>()),
      storyboard_(std::make_unique<Storyboard>(QStringLiteral("Storyboard"))),
      services_(std::make_unique<KioskServices>(KioskServices::Parts{storyboard_.get(), nullptr,
                                                                     ImageManager::create(*http_, configuration_.values),
                                                                     configuration_.values, {}, http_.get(),
                                                                     mail_.get()}))
{
    HttpClient::Settings transfers = http_->settings();
    transfers.extraCaFile = TlsTrust::extraCaFile(configuration_.values);
    http_->setSettings(transfers);
    services_->setConfigurationReading(configuration_);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    registerScreens(*services_);
}

KioskApplication::~KioskApplication()
{
    shutdown();
}

void KioskApplication::shutdown()
{
    if (http_->isShutDown()) {
        return;
    }
    {
        ImageManager::PassStop stop;
        ImageManager::releaseMissingImagePasses();
        if (delegate_ && !delegate_->waitForImagePass(10000)) {
            qCWarning(lcApp, "the pass over missing pictures did not stop in time");
        }
        ImageManager::waitForMissingImagePasses(10000);
    }
    // The store's hook transfers through this kiosk's client: a catalogue
    // installed after the kiosk ends starts no pass on it.
    DatabaseHelper::sharedInstance().setInstallPass({});
    http_->shutdown();
    // The analytics sender stops with the kiosk rather than at the end of
    // the process; its unsent hits stay queued on disk.
    AnalyticsTracker::reportUncaughtExceptions(nullptr);
    services_->setTracker(nullptr);
}

bool KioskApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == ExitRequest::eventType() && watched == QCoreApplication::instance()) {
        event->accept();
        exitKiosk(static_cast<ExitRequest*>(event)->status());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void KioskApplication::exitKiosk(int status)
{
    if (exitHandler_) {
        exitHandler_(status);
        return;
    }
    // A download still being written (a picture, a catalogue) is given up:
    // the HTTP client stops (within its poll interval), dropping its
    // transfers and their half-made files, and any such file left by a
    // writer elsewhere goes too, rather than waiting for the next start to
    // clear it. Only the output streams are flushed: flushing every stream
    // would wait for standard input's lock, which a reader thread (the
    // remote driver's) holds while it waits for a line.
    http_->shutdown();
    AtomicFile::removeLeftovers(Documents::path());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

void KioskApplication::applyFolders(const KioskOptions& options)
{
    if (!options.dataDir.isEmpty()) {
        Documents::setPath(options.dataDir);
    }
    if (!options.bundleDir.isEmpty()) {
        Bundle::setResourcePath(options.bundleDir);
    }
    UserDefaults::standard().reload();
}

void KioskApplication::registerScreens(KioskServices& services)
{
    registerShellScreens(services);
    registerSearchScreens(services);
    registerPresentationScreens(services);
    registerWheelScreens(services);
    registerStyleScreens(services);
}

void KioskApplication::launch(bool showWindow)
{
    // The tile's marker words stay in the language the kiosk starts in.
    Bundle::captureStartupLanguage();

    // The passes over missing pictures start with the launch but wait until
    // the first screen is up (see below).
    ImageManager::holdMissingImagePasses();
    delegate_ = std::make_unique<KivoAppDelegate>(
        defaultLaunchHooks(*http_, services_->sharedImages(), configuration_.values), configuration_);
    delegate_->didFinishLaunching();
    services_->setTracker(delegate_->takeTracker());
    delegate_->setServices(services_.get());

    navigation_ = std::make_unique<NavigationController>();
    // The tour's pictures are taken of finished screens.
    navigation_->setAnimations(options_.mode == KioskOptions::Mode::Tour ? Animated::No : Animated::Yes);
    // A configuration that cannot be used at all shows the out-of-order page
    // rather than a shop without a name or a service.
    const bool outOfOrder = configuration_.overlay == Configuration::Overlay::Unusable;
    navigation_->setRootViewController(storyboard_->instantiateViewController(
        outOfOrder ? QStringLiteral("out_of_order_view") : QStringLiteral("intro_view")));
    delegate_->setNavigationController(navigation_.get());
    delegate_->setWindow(navigation_->window());
    accessibility_ = std::make_unique<KioskAccessibility>(navigation_.get(), *services_);

    connect(&NetworkActivity::indicator(), &NetworkActivity::visibilityChanged, navigation_->navigationBar(),
            &NavigationBar::setActivityIndicatorVisible);

    Window* window = navigation_->window();
    window->setWindowTitle(QStringLiteral("Fragrance Finder"));
    if (configuration_.values.value(Configuration::kReachMode).toBool()) {
        window->setCanvasPlacement(Window::CanvasPlacement::Foot);
    }
    window->resize(options_.size);
    if (showWindow) {
        if (options_.fullScreen) {
            QApplication::setOverrideCursor(Qt::BlankCursor);
            // Kiosk boxes often run a bare X server: with no window manager
            // to honour the full-screen request, the window takes the whole
            // screen itself, without a frame.
            window->setWindowFlag(Qt::FramelessWindowHint);
            if (QScreen* screen = window->screen()) {
                window->setGeometry(screen->geometry());
            }
            window->showFullScreen();
        } else {
            window->show();
        }
    }

    delegate_->watchApplicationState(window);
    // Half a second after the event loop has drawn the first screen, the
    // passes may walk the catalogue and fetch pictures.
    QTimer::singleShot(kPassesHeldMs, this, [] { ImageManager::releaseMissingImagePasses(); });

    linkServer_ = std::make_unique<LinkServer>([this](const QString& link) {
        delegate_->handleOpenURL(QUrl(link));
    });
    if (!linkServer_->listen()) {
        qCWarning(lcApp, "another kiosk already takes product-code links for this data folder");
    }
    if (!options_.openUrl.isEmpty()) {
        const QUrl link(options_.openUrl);
        QTimer::singleShot(0, this, [this, link] { delegate_->handleOpenURL(link); });
    }
}

}  // namespace kivo
