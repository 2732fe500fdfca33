/*
 * Turns the parts a caller names, or leaves out, into one set of services. The constructor fills
 * each gap among the HTTP client, mail sender, tracker and picture store, and the remaining
 * methods read or replace what it set up. Mail settings are built again on each call, so a
 * configuration set later reaches the next message.
 */
#include "screenbase/KioskServices.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/HttpClient.h"
#include "platform/core/SmtpSender.h"
#include "platform/core/TlsTrust.h"
#include "platform/ui/Window.h"
#include "sync/ImageManager.h"

namespace kivo {

// Members are initialised in the order the header declares them: images_ needs http_ ready and
// must read parts.configuration before configuration_ moves it away.
KioskServices::KioskServices(Parts parts)
    : storyboard_(parts.storyboard),
      ownHttp_(parts.http != nullptr ? nullptr : std::make_unique<HttpClient>()),
      ownMail_(parts.mail != nullptr ? nullptr : std::make_unique<SmtpSender>()),
      http_(parts.http != nullptr ? parts.http : ownHttp_.get()),
      mail_(parts.mail != nullptr ? parts.mail : ownMail_.get()),
      tracker_(parts.tracker ? std::move(parts.tracker) : AnalyticsTracker::dropping()),
      images_(parts.images ? std::move(parts.images) : ImageManager::create(*http_, parts.configuration)),
      configuration_{std::move(parts.configuration), {}, Configuration::Overlay::None, {}, {}},
      clock_(std::move(parts.clock)),
      screenSize_(Window::kCanvasWidth, Window::kCanvasHeight)
{
    // A client handed in keeps its own settings; only one made here takes the configured CA file.
    if (ownHttp_) {
        HttpClient::Settings transfers = ownHttp_->settings();
        transfers.extraCaFile = TlsTrust::extraCaFile(configuration_.values);
        ownHttp_->setSettings(transfers);
    }
}

KioskServices::~KioskServices() = default;

void KioskServices::setTracker(std::shared_ptr<AnalyticsTracker> tracker)
{
    tracker_ = tracker ? std::move(tracker) : AnalyticsTracker::dropping();
}

SmtpSettings KioskServices::mailSettings() const
{
    SmtpSettings settings = SmtpSettings::fromConfiguration(configuration_.values);
    // These two replace whatever time-outs fromConfiguration() returned.
    settings.connectTimeout = mailConnectTimeout_;
    settings.transferTimeout = mailTransferTimeout_;
    return settings;
}

void KioskServices::setMailTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds transfer)
{
    mailConnectTimeout_ = connect;
    mailTransferTimeout_ = transfer;
}

QDateTime KioskServices::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

}  // namespace kivo
