#pragma once

#include "platform/core/Configuration.h"
#include "shell/LaunchHooks.h"
#include "store/Records.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QVariantMap>

#include <QWidget>

namespace kivo {

class KioskServices;
class NavigationController;

// The application delegate: the launch sequence, the hooks for going to the
// background and coming back, and the product-code link handler. Everything
// runs on the main thread.
//
// Ownership: the program owns the delegate; the delegate owns neither the
// window nor the navigation controller, which the program sets once the
// screens exist.
//
// Threads: the main thread only.
class KivoAppDelegate : public QObject {
    Q_OBJECT
public:
    // `configuration` is the process's reading of the configuration, which
    // the launch reports, keeps as the last good one and hands to the hooks.
    KivoAppDelegate(LaunchHooks hooks, Configuration::Reading configuration, QObject* parent = nullptr);
    ~KivoAppDelegate() override;

    // The launch sequence; always true.
    bool didFinishLaunching();
    // Closes the shared catalogue connection; the next query opens it again.
    void applicationDidEnterBackground();
    // Uploads finished activity-log days.
    void applicationWillEnterForeground();
    // Follows the application's state changes: hidden or suspended, or the
    // kiosk window minimised, is the background; active again, or the window
    // restored, the foreground.
    void watchApplicationState(QWidget* window = nullptr);

    // A product-code link; always true. No code returns to the intro screen;
    // an unknown code shows "No Matching Fragrance" and returns there; a
    // known one opens the first match's details page (once that screen
    // exists) above a home screen.
    bool handleOpenURL(const QUrl& link);

    // The tracker the launch made, handed over to its new owner (the
    // kiosk's services); null before the launch or once taken.
    std::shared_ptr<AnalyticsTracker> takeTracker() { return std::move(tracker_); }
    // The services the product links open screens with; borrowed, they
    // outlive the delegate's screens. Without them a link opens nothing.
    void setServices(KioskServices* services) { services_ = services; }
    void setWindow(QWidget* window) { window_ = window; }
    QWidget* window() const { return window_; }
    void setNavigationController(NavigationController* navigationController);
    NavigationController* navigationController() const;
    // The fragrances that the last link matched (ordered by name).
    QList<FragrancePtr> linkedFragrances() const { return linkedFragrances_; }
    // True once the launch has started the missing-picture pass.
    bool imageManagerStarted() const { return imagePassStarted_; }
    // Waits for the missing-picture pass to end; for tests and for a clean exit.
    bool waitForImagePass(int timeoutMs);

private:
    void startMissingImagePass();
    void openProductLink(const QUrl& link);

    LaunchHooks hooks_;
    Configuration::Reading reading_;
    std::shared_ptr<AnalyticsTracker> tracker_;
    KioskServices* services_ = nullptr;
    QPointer<QWidget> window_;
    QPointer<QObject> navigationController_;
    QList<FragrancePtr> linkedFragrances_;
    QPointer<QThread> imagePass_;
    bool imagePassStarted_ = false;
    bool inBackground_ = false;
};

// Masks the values of keys that look like secrets (passwords, tokens, keys
// other than the tracking identifier) before the dictionary goes to the log.
QVariantMap configurationForLog(const QVariantMap& config);

}  // namespace kivo
