#pragma once

#include <QObject>

#include <memory>

namespace kivo {

class KeypadNavigator;
class NavigationController;
class SpeechService;

// The kiosk's accessible operation, wired in once: the speech service
// (aloud, or into the file that "speech_output" names, relative to the
// documents folder), the keypad navigator on the kiosk's canvas, and more
// time while accessible mode is on (the kiosk timeout times
// "accessible_timeout_factor", 3 when not configured). When the timeout
// goes home the customer has left, and accessible mode ends.
//
// Ownership: owns the speech service and the navigator; borrows the
// navigation controller, which outlives it.
// Threads: main thread only.
class KioskAccessibility : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultTimeoutFactor = 3;

    explicit KioskAccessibility(NavigationController* navigation, QObject* parent = nullptr);
    ~KioskAccessibility() override;

    KeypadNavigator* navigator() const { return navigator_.get(); }
    SpeechService* speech() const { return speech_.get(); }

    // The configured factor, or the default for a missing or unusable one.
    static double timeoutFactor();

private:
    std::unique_ptr<SpeechService> speech_;
    std::unique_ptr<KeypadNavigator> navigator_;
};

}  // namespace kivo
