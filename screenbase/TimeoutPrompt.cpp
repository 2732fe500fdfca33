#include "screenbase/TimeoutPrompt.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Timer.h"
#include "screenbase/TextFormat.h"

#include <QApplication>
#include <QEvent>

namespace kivo {

TimeoutPrompt::TimeoutPrompt() = default;

TimeoutPrompt::~TimeoutPrompt()
{
    close();
}

bool TimeoutPrompt::open(int seconds)
{
    close();
    secondsLeft_ = seconds;
    auto alert = std::make_unique<Alert>(Bundle::runTimeLocalizedStringForKey(QStringLiteral("timeout.title")),
                                         messageText());
    alert->addButton(Bundle::runTimeLocalizedStringForKey(QStringLiteral("timeout.more_time")),
                     [this] { continueSession(); }, Alert::ButtonStyle::Prominent);
    Alert* shown = Alert::show(std::move(alert));
    if (shown == nullptr) {
        return false;
    }
    alert_ = shown;
    countdown_ = Timer::scheduledTimer(1.0, [this] { tick(); }, Timer::Repeats::Yes, this);
    // Any touch or key counts as the button; the filter sees it before the
    // alert's layer swallows it.
    qApp->installEventFilter(this);
    return true;
}

void TimeoutPrompt::close()
{
    // The slot that owns the prompt may outlive the application object.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    countdown_.reset();
    if (alert_) {
        alert_->dismiss();
    }
    alert_.clear();
}

bool TimeoutPrompt::isOpen() const
{
    return alert_ && alert_->isShowing();
}

Alert* TimeoutPrompt::alert() const
{
    return isOpen() ? alert_.data() : nullptr;
}

bool TimeoutPrompt::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
        if (isOpen() && watched->isWidgetType()) {
            // The key or touch only says "I am here": it does not go on to
            // whatever lies under the prompt.
            continueSession();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TimeoutPrompt::tick()
{
    if (!isOpen()) {
        return;
    }
    // The count stops at 1: the timeout itself goes home when it runs out.
    if (secondsLeft_ > 1) {
        --secondsLeft_;
        alert_->setMessage(messageText());
    }
}

void TimeoutPrompt::continueSession()
{
    // The countdown runs from a successful open() until close().
    const bool wasOpen = countdown_ != nullptr;
    close();
    if (wasOpen) {
        emit continued();
    }
}

QString TimeoutPrompt::messageText() const
{
    return formatText(Bundle::runTimeLocalizedStringForKey(QStringLiteral("timeout.message")),
                      QString::number(secondsLeft_));
}

}  // namespace kivo
