#include "shell/KioskAccessibility.h"

#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/SpeechService.h"
#include "platform/ui/AccessibleNames.h"
#include "platform/ui/KeypadNavigator.h"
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
      navigator_(std::make_unique<KeypadNavigator>(navigation, speech_.get()))
{
    // A screen reader over the accessibility bridge gets the names and roles
    // the keypad speaks.
    AccessibleNames::install();
    connect(navigator_.get(), &KeypadNavigator::accessibleModeChanged, this, [this](bool on) {
        services_.timeout().setFactor(on ? timeoutFactor(services_.configuration()) : 1);
    });
    connect(&services_.timeout(), &KioskTimeout::expired, navigator_.get(), &KeypadNavigator::endAccessibleMode);
}

KioskAccessibility::~KioskAccessibility()
{
    services_.timeout().setFactor(1);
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
