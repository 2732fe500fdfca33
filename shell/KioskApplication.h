#pragma once

#include "shell/KioskOptions.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kivo {

class HttpClient;
class KioskAccessibility;
class KivoAppDelegate;
class LinkServer;
class NavigationController;

// The running kiosk: the delegate's launch, the storyboard with every screen,
// the navigation stack with the intro screen at its root, the window, the
// network-activity mark in the bar and the link hand-over socket.
//
// Ownership: owns the kiosk's HTTP client (installed as the shared one while
// the kiosk lives), the delegate, the navigation controller (and through it
// the window and every screen), the link server and the accessible operation
// (keypad and speech). Made after the
// application object and destroyed before it; see shutdown().
//
// Threads: the main thread only.
class KioskApplication : public QObject {
    Q_OBJECT
public:
    explicit KioskApplication(const KioskOptions& options, QObject* parent = nullptr);
    ~KioskApplication() override;

    // Points the documents and bundle folders at the options' folders;
    // runs before anything reads them.
    static void applyFolders(const KioskOptions& options);
    // Registers every screen that exists in the process-wide storyboard.
    static void registerScreens();

    // Launches: the delegate's sequence, the screens, the window (shown
    // unless `showWindow` is false), the link server. A link from the
    // options is handled once the event loop runs.
    void launch(bool showWindow);

    // Ends the background work in order: the passes over missing pictures
    // stop and are waited for, then the HTTP client takes no more requests,
    // cancels its transfers, waits for a completion under way and joins its
    // worker. The destructor runs it; running it twice does nothing more.
    void shutdown();

    KivoAppDelegate* delegate() const { return delegate_.get(); }
    NavigationController* navigationController() const { return navigation_.get(); }
    KioskAccessibility* accessibility() const { return accessibility_.get(); }

private:
    KioskOptions options_;
    std::unique_ptr<HttpClient> http_;
    HttpClient* previousHttp_ = nullptr;
    std::unique_ptr<KivoAppDelegate> delegate_;
    std::unique_ptr<NavigationController> navigation_;
    std::unique_ptr<LinkServer> linkServer_;
    // Made after the navigation controller and destroyed before it.
    std::unique_ptr<KioskAccessibility> accessibility_;
};

}  // namespace kivo
