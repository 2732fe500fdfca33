#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace kivo {

class Alert;
class Timer;

// The prompt shown before the kiosk timeout goes home: an alert in the
// run-time language ("timeout.title", "timeout.message" with the seconds
// left, counting down once a second) with one large "timeout.more_time"
// button. The button, and any touch or key while the prompt shows, closes
// it and emits continued(). Closing it otherwise (the timeout went home, or
// was re-armed by a screen change) leaves no trace and emits nothing.
//
// Ownership: owns its countdown timer; the alert owns itself once shown
// (Alert), the prompt only watches it.
// Threads: main thread only.
class TimeoutPrompt : public QObject {
    Q_OBJECT
public:
    // The countdown's length: long enough to find and press the button.
    static constexpr int kSeconds = 20;

    TimeoutPrompt();
    ~TimeoutPrompt() override;

    // Shows the prompt counting down from `seconds`; false when another
    // alert is on screen (that alert is left as it is).
    bool open(int seconds);
    void close();

    bool isOpen() const;
    int secondsLeft() const { return secondsLeft_; }
    // The alert while it shows; null otherwise.
    Alert* alert() const;

signals:
    // The customer is still there: the button, a touch or a key.
    void continued();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    void continueSession();
    QString messageText() const;

    QPointer<Alert> alert_;
    std::unique_ptr<Timer> countdown_;
    int secondsLeft_ = 0;
};

}  // namespace kivo
