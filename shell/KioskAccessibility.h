#pragma once

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace kivo {

class KeypadNavigator;
class KioskServices;
class NavigationController;
class SpeechService;

// The kiosk's accessible operation, wired in once: the speech service
// (aloud, or into the file that "speech_output" names, relative to the
// documents folder), the keypad navigator on the kiosk's canvas, and more
// time while accessible mode is on (the kiosk timeout times
// "accessible_timeout_factor", 3 when not configured). When the timeout
// goes home the customer has left, and accessible mode ends. The text scale
// (the services') starts as "large_text" says; F3 on the keypad changes it
// for one customer, and it goes back when accessible mode ends.
//
// Ownership: owns the speech service and the navigator; borrows the
// navigation controller and the services (whose timeout and text scale it
// sets), which outlive it.
// Threads: main thread only.
class KioskAccessibility : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultTimeoutFactor = 3;

    KioskAccessibility(NavigationController* navigation, KioskServices& services, QObject* parent = nullptr);
    ~KioskAccessibility() override;

    KeypadNavigator* navigator() const { return navigator_.get(); }
    SpeechService* speech() const { return speech_.get(); }

    // The factor `configuration` sets, or the default for a missing or
    // unusable one.
    static double timeoutFactor(const QVariantMap& configuration);
    // The text scale between customers: large when "large_text" is on.
    static qreal restingTextScale(const QVariantMap& configuration);

private:
    KioskServices& services_;
    std::unique_ptr<SpeechService> speech_;
    std::unique_ptr<KeypadNavigator> navigator_;
};

}  // namespace kivo
