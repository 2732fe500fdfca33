#pragma once

#include "platform/core/Configuration.h"
#include "platform/core/SmtpSender.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextScale.h"
#include "platform/ui/ViewController.h"
#include "screenbase/KioskTimeout.h"
#include "screenbase/TourStops.h"
#include "store/CatalogueServices.h"
#include "sync/LogManager.h"

#include <QDateTime>
#include <QSize>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

namespace kivo {

class AnalyticsTracker;
class HttpClient;
class ImageManager;
class SmtpSender;

// What the screens and the tour need, made once at start-up and handed to
// every screen through the storyboard's factories: the catalogue's query
// services, the picture store, the activity log, the usage-analytics
// tracker, the HTTP client and the mail sender, the configuration's values,
// the storyboard, the clock, the screen's size, the kiosk timeout, the text
// scale and the tour's stops. A test builds one of its own with its own parts
// instead of setting process-wide state.
//
// Ownership: owns the query services, the timeout, the text scale and the tour stops;
// shares the tracker and the picture store (their work may outlive a
// screen); borrows the storyboard, which must outlive it, and the HTTP
// client and mail sender it is given, which must too (it makes its own when
// given none). Screens keep a reference, so the object outlives every screen
// made with it.
// Threads: main thread only, like the screens.
class KioskServices {
public:
    using Clock = std::function<QDateTime()>;

    struct Parts {
        Storyboard* storyboard = nullptr;
        // Null for a tracker that drops every hit.
        std::shared_ptr<AnalyticsTracker> tracker;
        // Null for a store of its own over `configuration`, on the HTTP
        // client below.
        std::shared_ptr<ImageManager> images;
        QVariantMap configuration;
        // The local time; the system clock when empty.
        Clock clock;
        // Null for a client (a sender) of its own.
        HttpClient* http = nullptr;
        SmtpSender* mail = nullptr;
    };

    explicit KioskServices(Parts parts);
    ~KioskServices();
    KioskServices(const KioskServices&) = delete;
    KioskServices& operator=(const KioskServices&) = delete;

    Storyboard& storyboard() const { return *storyboard_; }
    // Registers `Screen` under `identifier` with the storyboard: each screen
    // its factory makes is handed these services.
    template <typename Screen>
    void registerScreen(const QString& identifier)
    {
        storyboard_->registerScreen(identifier, [this] {
            return std::unique_ptr<ViewController>(std::make_unique<Screen>(*this));
        });
    }
    CatalogueServices& catalogue() { return catalogue_; }
    // What the catalogue update, the log uploads and the staff panel's
    // checks transfer with, and what the mail panel sends with.
    HttpClient& http() const { return *http_; }
    SmtpSender& mail() const { return *mail_; }
    ImageManager& images() const { return *images_; }
    const std::shared_ptr<ImageManager>& sharedImages() const { return images_; }
    AnalyticsTracker& tracker() const { return *tracker_; }
    const std::shared_ptr<AnalyticsTracker>& sharedTracker() const { return tracker_; }
    // Takes the tracker the launch made; null for one that drops every hit.
    void setTracker(std::shared_ptr<AnalyticsTracker> tracker);
    KioskTimeout& timeout() { return timeout_; }
    // How large texts are drawn (TextScale::kNormal or ::kLarge), and the
    // object that applies it and says when it changes (changed()).
    qreal textScale() const { return textScale_.value(); }
    void setTextScale(qreal scale) { textScale_.setValue(scale); }
    TextScale& textScaling() { return textScale_; }
    TourStops& tourStops() { return tourStops_; }

    // The configuration's values, as read at start-up.
    const QVariantMap& configuration() const { return configuration_.values; }
    QVariant configurationValue(const QString& key) const { return configuration_.values.value(key); }
    // The whole reading: the values, where the overlay's came from and the
    // findings.
    const Configuration::Reading& configurationReading() const { return configuration_; }
    // Takes new values (tests that write a configuration).
    void setConfiguration(QVariantMap configuration) { configuration_.values = std::move(configuration); }
    // Takes the process's reading (the application object, at start-up).
    void setConfigurationReading(Configuration::Reading reading) { configuration_ = std::move(reading); }

    // What the mail panel sends a message with now: this configuration's
    // server and sender, the password as provisioned, and the time-outs below.
    SmtpSettings mailSettings() const;
    // The bounds on reaching the mail server and on the whole conversation;
    // a test whose server stops answering gives up sooner.
    void setMailTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds transfer);

    // The screen's size in points, which layout rules scale by: the kiosk
    // canvas (1024 x 768) unless a test sets another.
    QSize screenSize() const { return screenSize_; }
    void setScreenSize(const QSize& size) { screenSize_ = size; }

    // The activity log, on this object's clock, uploading to the configured
    // service.
    LogManager log() const { return LogManager(clock_, configuration_.values); }
    QDateTime now() const;

private:
    Storyboard* storyboard_;
    // Made only when the parts name none; before the store that uses them.
    std::unique_ptr<HttpClient> ownHttp_;
    std::unique_ptr<SmtpSender> ownMail_;
    HttpClient* http_;
    SmtpSender* mail_;
    std::shared_ptr<AnalyticsTracker> tracker_;
    std::shared_ptr<ImageManager> images_;
    Configuration::Reading configuration_;
    std::chrono::milliseconds mailConnectTimeout_ = SmtpSettings().connectTimeout;
    std::chrono::milliseconds mailTransferTimeout_ = SmtpSettings().transferTimeout;
    Clock clock_;
    QSize screenSize_;
    CatalogueServices catalogue_;
    KioskTimeout timeout_;
    TextScale textScale_;
    TourStops tourStops_;
};

}  // namespace kivo
