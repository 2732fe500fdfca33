#include "shell/KioskAccessibility.h"

#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/SpeechService.h"
#include "platform/ui/AccessibleNames.h"
#include "platform/ui/KeypadNavigator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextScale.h"
#include "screenbase/KioskServices.h"

#include <QDir>

#include <cmath>

namespace kivo {

namespace {

QString speechFile(const QVariantMap& configuration)
{
    const QString name = configuration.value(Configuration::kSpeechOutput).toString();
    if (name.isEmpty()) {
        return {};
    }
    return QDir::isAbsolutePath(name) ? name : Documents::filePath(name);
}

}  // namespace

KioskAccessibility::KioskAccessibility(NavigationController* navigation, KioskServices& services, QObject* parent)
    : QObject(parent),
      services_(services),
      speech_(std::make_unique<SpeechService>(speechFile(services.configuration()))),
      navigator_(std::make_unique<KeypadNavigator>(navigation, speech_.get(), &services.textScaling()))
{
    // The texts at the size the configuration asks for, from the first
    // screen on; the keypad may change it for one customer.
    services_.textScaling().setCanvas(navigation != nullptr ? navigation->canvas() : nullptr);
    services_.setTextScale(restingTextScale(services_.configuration()));
    // A screen reader over the accessibility bridge gets the names and roles
    // the keypad speaks.
    AccessibleNames::install();
    connect(navigator_.get(), &KeypadNavigator::accessibleModeChanged, this, [this](bool on) {
        services_.timeout().setFactor(on ? timeoutFactor(services_.configuration()) : 1);
        if (!on) {
            // The customer has left: the next one starts with the shop's
            // text size.
            services_.setTextScale(restingTextScale(services_.configuration()));
        }
    });
    connect(&services_.timeout(), &KioskTimeout::expired, navigator_.get(), &KeypadNavigator::endAccessibleMode);
}

KioskAccessibility::~KioskAccessibility()
{
    services_.timeout().setFactor(1);
}

qreal KioskAccessibility::restingTextScale(const QVariantMap& configuration)
{
    return configuration.value(Configuration::kLargeText).toBool() ? TextScale::kLarge : TextScale::kNormal;
}

double KioskAccessibility::timeoutFactor(const QVariantMap& configuration)
{
    bool ok = false;
    const double factor = configuration.value(Configuration::kAccessibleTimeoutFactor).toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor < 1) {
        return kDefaultTimeoutFactor;
    }
    return factor;
}

}  // namespace kivo
