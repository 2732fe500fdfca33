#include "shell/KivoAppDelegate.h"

#include "platform/core/DateStyle.h"
#include "shell/ProductLink.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoBaseViewController.h"
#include "screenbase/Routes.h"
#include "store/DataUpdateManager.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTimeZone>
#include <QWindow>

#include <algorithm>

namespace kivo {

namespace {

const QString kNoMatchTitle = QStringLiteral("No Matching Fragrance");
const QString kNoMatchMessage =
    QStringLiteral("Unfortuantely we were unable to find the matching fragrance, why not try our search?");
constexpr int kNoMatchAlertTag = 99;
// What the stored last-update text was formatted from: the date, the locale
// and the time zone.
const QString kDataUpdateSourceKey = QStringLiteral("data.update.source");

// Runs one launch step so that a failure inside it never stops the launch.
template <typename Step>
void runStep(const char* name, Step&& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        qCWarning(lcApp, "launch step %s failed: %s", name, error.what());
    } catch (...) {
        qCWarning(lcApp, "launch step %s failed", name);
    }
}

}  // namespace

QVariantMap configurationForLog(const QVariantMap& config)
{
    return Configuration::maskedForLog(config);
}

KivoAppDelegate::KivoAppDelegate(LaunchHooks hooks, Configuration::Reading configuration, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), reading_(std::move(configuration))
{
}

KivoAppDelegate::~KivoAppDelegate()
{
    // A pass still running holds its own thread object; it deletes itself
    // when it ends.
}

bool KivoAppDelegate::didFinishLaunching()
{
    if (hooks_.installStoreHooks) {
        runStep("store hooks", hooks_.installStoreHooks);
    }

    // Temporary files of writes that a kill cut short; nothing writes yet.
    runStep("leftovers", [] {
        if (const int removed = AtomicFile::removeLeftovers(Documents::path()); removed > 0) {
            qCInfo(lcApp, "removed %d temporary files left by unfinished writes", removed);
        }
    });

    // 1. The catalogue's last update; the first use of the catalogue opens it
    // and installs the bundled copy when there is none yet.
    runStep("last update date", [] {
        DataUpdateManager dataUpdateManager;
        const Date lastUpdate = dataUpdateManager.lastUpdateDate();
        UserDefaults& defaults = UserDefaults::standard();
        if (lastUpdate) {
            // Formatting loads the locale's calendar and zone data (a few MB
            // kept for the life of the process): the text is formatted again
            // only when the date, the locale or the time zone it was
            // formatted from has changed.
            const QString source = QStringLiteral("%1 %2 %3").arg(
                QString::number(lastUpdate->toMSecsSinceEpoch()), QLocale().name(),
                QString::fromUtf8(QTimeZone::systemTimeZoneId()));
            if (!defaults.hasKey(DeviceManager::kDataUpdateKey) ||
                defaults.stringForKey(kDataUpdateSourceKey) != source) {
                defaults.setObject(DeviceManager::kDataUpdateKey, DateStyle::mediumDateTime(*lastUpdate));
                defaults.setObject(kDataUpdateSourceKey, source);
            }
        } else {
            defaults.removeObject(DeviceManager::kDataUpdateKey);
            defaults.removeObject(kDataUpdateSourceKey);
        }
        defaults.synchronize();
    });

    // 2. The configuration dictionary. Its problems are the findings of
    // kivo --check-config; an overlay read now is kept as the last good one.
    {
        for (const ConfigurationFinding& finding : reading_.findings) {
            qCWarning(lcApp, "configuration: %s", qUtf8Printable(finding.text()));
        }
        if (reading_.overlay == Configuration::Overlay::Unusable) {
            qCCritical(lcApp, "configuration: %s cannot be read and no configuration was ever read before: "
                              "the kiosk shows its out-of-order page",
                       qUtf8Printable(Configuration::overlayPath()));
        }
        runStep("last good configuration", [this] { Configuration::keepLastGood(reading_); });
    }

    // 3. The usage-analytics tracker.
    runStep("analytics", [this] {
        if (hooks_.makeTracker) {
            tracker_ = hooks_.makeTracker(reading_.values.value(Configuration::kAnalyticsKey).toString(), reading_.values);
        }
        AnalyticsTracker::reportUncaughtExceptions(tracker_);
    });

    // 4. The configuration in the diagnostic log.
    {
        const QByteArray text = Configuration::logText(reading_.values);
        qCInfo(lcApp, "dictionary = %s", text.constData());
    }

    // 5. The pass over missing pictures, once per process.
    if (!imagePassStarted_) {
        startMissingImagePass();
    }

    // 6. Upload finished activity-log days.
    if (hooks_.checkLogFiles) {
        runStep("log upload", [this] { hooks_.checkLogFiles(reading_.values); });
    }

    // 7. Once per installation, the bundled catalogue afresh.
    runStep("forced reinstall", [] {
        if (DeviceManager::forceDBUpdate()) {
            DatabaseHelper::sharedInstance().forceDBReinstall();
            DeviceManager::forcedDBUpdateComplete();
        }
    });
    return true;
}

void KivoAppDelegate::startMissingImagePass()
{
    imagePassStarted_ = true;
    if (!hooks_.missingImagePass) {
        return;
    }
    QThread* thread = QThread::create([pass = hooks_.missingImagePass] { runStep("missing pictures", pass); });
    thread->setObjectName(QStringLiteral("missing-images"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    imagePass_ = thread;
    thread->start(QThread::LowPriority);
}

bool KivoAppDelegate::waitForImagePass(int timeoutMs)
{
    if (imagePass_.isNull()) {
        return true;
    }
    return imagePass_->wait(QDeadlineTimer(timeoutMs));
}

void KivoAppDelegate::applicationDidEnterBackground()
{
    inBackground_ = true;
    runStep("close database", [] { DatabaseHelper::sharedInstance().closeDatabase(); });
}

void KivoAppDelegate::applicationWillEnterForeground()
{
    inBackground_ = false;
    if (hooks_.checkLogFiles) {
        runStep("log upload", [this] { hooks_.checkLogFiles(reading_.values); });
    }
}

void KivoAppDelegate::watchApplicationState(QWidget* window)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return;
    }
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            if (inBackground_) {
                applicationWillEnterForeground();
            }
        } else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
            if (!inBackground_) {
                applicationDidEnterBackground();
            }
        }
    });
    // Desktop platforms seldom report the hidden state; a minimised kiosk
    // window means the same.
    if (window != nullptr) {
        window->winId();
        if (QWindow* handle = window->windowHandle()) {
            connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
                if (state == Qt::WindowMinimized) {
                    if (!inBackground_) {
                        applicationDidEnterBackground();
                    }
                } else if (inBackground_) {
                    applicationWillEnterForeground();
                }
            });
        }
    }
}

void KivoAppDelegate::setNavigationController(NavigationController* navigationController)
{
    navigationController_ = navigationController;
}

NavigationController* KivoAppDelegate::navigationController() const
{
    return qobject_cast<NavigationController*>(navigationController_.data());
}

bool KivoAppDelegate::handleOpenURL(const QUrl& link)
{
    runStep("product-code link", [this, &link] { openProductLink(link); });
    return true;
}

void KivoAppDelegate::openProductLink(const QUrl& link)
{
    NavigationController* navigation = navigationController();
    const QString code = ProductLink::productCode(link);
    if (code.isEmpty()) {
        linkedFragrances_.clear();
        if (navigation != nullptr) {
            navigation->popToRootViewController(Animated::Yes);
        }
        return;
    }

    if (services_ == nullptr) {
        qCWarning(lcApp, "a product link came before the screens exist");
        return;
    }
    linkedFragrances_ = services_->catalogue().fragrances.findFragrancesForEpos(code, LanguageUtil::userLanguage());
    if (linkedFragrances_.isEmpty()) {
        auto alert = std::make_unique<Alert>(kNoMatchTitle, kNoMatchMessage);
        alert->addButton(QStringLiteral("OK"));
        alert->setTag(kNoMatchAlertTag);
        Alert::show(std::move(alert));
        if (navigation != nullptr) {
            navigation->popToRootViewController(Animated::Yes);
        }
        return;
    }

    // The first match (by name) opens on its details page, above a home
    // screen so that the kiosk timeout and the home button lead back there.
    Storyboard* storyboard = &services_->storyboard();
    if (navigation == nullptr || !storyboard->hasScreen(QStringLiteral("fragrance_detail_view"))) {
        return;
    }
    if (!KivoBaseViewController::hasHomeScreen(navigation) && storyboard->hasScreen(QStringLiteral("home_view"))) {
        navigation->pushViewController(storyboard->instantiateViewController(QStringLiteral("home_view")),
                                       Animated::No);
    }
    openRoute(navigation->topViewController(), Routes::fragranceDetails, linkedFragrances_.first());
}

}  // namespace kivo
