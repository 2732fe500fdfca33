#pragma once

#include "staff/StaffAccess.h"
#include "staff/StaffOverlay.h"

#include <QList>

namespace kivo {

// The staff PIN pad, opened by a long press on the intro's footer: ten digit
// keys, "Clear", "OK" and "Cancel", a row of dots for the digits typed and a
// message line. The right PIN closes it and emits accepted(); five wrong ones
// lock it for five minutes (its keys are disabled until the lock ends, also
// across a restart); it closes itself after 30 seconds untouched. The digits
// are never shown or logged.
//
// Views: "staffPinPad", "staffPinPadBox", "pinTitle", "pinDots",
// "pinMessage", "pinKey_0" ... "pinKey_9", "pinClear", "pinEnter",
// "pinCancel".
class StaffPinPad : public StaffOverlay {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kIdle{30};

    // Opens the pad over `host` when a staff PIN is set; does nothing and
    // returns null otherwise.
    static StaffPinPad* openIfPinSet(QWidget* host, StaffAccess::Clock clock = {});

    explicit StaffPinPad(QWidget* host, StaffAccess::Clock clock = {});

    void pressDigit(int digit);
    void clearDigits();
    void enter();
    // Enables or disables the keys by the lock, and says how long it lasts.
    void refreshLock();

    int typedDigits() const { return typed_.size(); }
    QString message() const;

signals:
    void accepted();

private:
    void showDots();

    StaffAccess access_;
    QString typed_;
    QLabel* dots_ = nullptr;
    QLabel* message_ = nullptr;
    QList<QPushButton*> keys_;
    QPushButton* enter_ = nullptr;
    QTimer lockTimer_;
};

}  // namespace kivo
