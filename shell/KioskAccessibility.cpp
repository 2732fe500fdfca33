#include "shell/KioskAccessibility.h"

#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/SpeechService.h"
#include "platform/ui/AccessibleNames.h"
#include "platform/ui/KeypadNavigator.h"
#include "screenbase/KioskTimeout.h"

#include <QDir>

#include <cmath>

namespace kivo {

namespace {

QString speechFile()
{
    const QString name = Configuration::shared().value(Configuration::kSpeechOutput).toString();
    if (name.isEmpty()) {
        return {};
    }
    return QDir::isAbsolutePath(name) ? name : Documents::filePath(name);
}

}  // namespace

KioskAccessibility::KioskAccessibility(NavigationController* navigation, QObject* parent)
    : QObject(parent),
      speech_(std::make_unique<SpeechService>(speechFile())),
      navigator_(std::make_unique<KeypadNavigator>(navigation, speech_.get()))
{
    // A screen reader over the accessibility bridge gets the names and roles
    // the keypad speaks.
    AccessibleNames::install();
    connect(navigator_.get(), &KeypadNavigator::accessibleModeChanged, this, [](bool on) {
        KioskTimeout::shared().setFactor(on ? timeoutFactor() : 1);
    });
    KeypadNavigator* navigator = navigator_.get();
    KioskTimeout::shared().setExpiredHandler([navigator] { navigator->endAccessibleMode(); });
}

KioskAccessibility::~KioskAccessibility()
{
    KioskTimeout::shared().setExpiredHandler({});
    KioskTimeout::shared().setFactor(1);
}

double KioskAccessibility::timeoutFactor()
{
    bool ok = false;
    const double factor = Configuration::shared().value(Configuration::kAccessibleTimeoutFactor).toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor < 1) {
        return kDefaultTimeoutFactor;
    }
    return factor;
}

}  // namespace kivo
