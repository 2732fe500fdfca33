#pragma once

#include "platform/core/Configuration.h"
#include "shell/KioskOptions.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kivo {

class HttpClient;
class KioskAccessibility;
class KioskServices;
class KivoAppDelegate;
class LinkServer;
class NavigationController;
class Storyboard;

// The running kiosk: the delegate's launch, the storyboard with every screen,
// the navigation stack with the intro screen at its root, the window, the
// network-activity mark in the bar and the link hand-over socket; and the
// process's end: the exit requests of the parts below (ExitRequest: "OK" of
// "Database Updated", staff mode's restart and leave) end it at once, and
// shutdown() stops the background work in order when it ends normally.
//
// Ownership: owns the kiosk's HTTP client (installed as the shared one while
// the kiosk lives), the storyboard and the services every screen is handed,
// the delegate, the navigation controller (and through it the window and
// every screen), the link server and the accessible operation (keypad and
// speech). Made after the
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
    // Registers every screen that exists with the storyboard of `services`.
    static void registerScreens(KioskServices& services);

    // Launches: the delegate's sequence, the screens, the window (shown
    // unless `showWindow` is false), the link server. A link from the
    // options is handled once the event loop runs.
    void launch(bool showWindow);

    // Ends the background work in order: the passes over missing pictures
    // stop and are waited for, then the HTTP client takes no more requests,
    // cancels its transfers, waits for a completion under way and joins its
    // worker. The destructor runs it; running it twice does nothing more.
    void shutdown();

    // Ends the process at once with `status` (ExitRequest's statuses): every
    // file the kiosk keeps is written whole when it changes, so nothing waits
    // to be saved, while a download still being written is given up. Through
    // the exit handler instead when one is set.
    void exitKiosk(int status);
    // Tests watch the exits through a handler; an empty one restores the
    // exit at once.
    using ExitHandler = std::function<void(int status)>;
    void setExitHandler(ExitHandler handler) { exitHandler_ = std::move(handler); }

    KivoAppDelegate* delegate() const { return delegate_.get(); }
    NavigationController* navigationController() const { return navigation_.get(); }
    KioskAccessibility* accessibility() const { return accessibility_.get(); }
    // What every screen is handed: made with the kiosk, every screen
    // registered; the launch gives it the tracker and the configuration it
    // read.
    KioskServices& services() const { return *services_; }

protected:
    // Takes the exit requests sent to the application object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KioskOptions options_;
    // The process's one reading of the configuration, handed to the
    // services and the launch.
    Configuration::Reading configuration_;
    ExitHandler exitHandler_;
    std::unique_ptr<HttpClient> http_;
    HttpClient* previousHttp_ = nullptr;
    std::unique_ptr<Storyboard> storyboard_;
    // Made after the storyboard and destroyed after every screen.
    std::unique_ptr<KioskServices> services_;
    std::unique_ptr<KivoAppDelegate> delegate_;
    std::unique_ptr<NavigationController> navigation_;
    std::unique_ptr<LinkServer> linkServer_;
    // Made after the navigation controller and destroyed before it.
    std::unique_ptr<KioskAccessibility> accessibility_;
};

}  // namespace kivo
