/*
 * Lets a customer use the kiosk by keypad and speech: it watches the application for keys, moves a
 * ring over the elements on the canvas and speaks what it lands on. The first keypad key turns
 * accessible mode on; later ones refresh the scope, the screen or panel on top, and then act in
 * it. focused_ is where the ring stands; inside a unit, unit_ and member_ hold the unit and the
 * index within it. Canvas changes and finished transitions queue the same refresh.
 */
#include "platform/ui/KeypadNavigator.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/SpeechService.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Announcement.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeypadKeys.h"
#include "platform/ui/KeypadTap.h"
#include "platform/ui/KeypadTarget.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SpokenText.h"
#include "platform/ui/TextScale.h"
#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

namespace kivo {

const char* const KeypadNavigator::kPrivateSpeech = "privateSpeech";

namespace {

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key));
}

}  // namespace

KeypadNavigator::KeypadNavigator(NavigationController* navigation, SpeechService* speech, TextScale* textScale,
                                 QObject* parent)
    : QObject(parent), navigation_(navigation), speech_(speech), textScale_(textScale)
{
    if (QWidget* area = canvas()) {
        ring_ = new FocusRing(area);
        area->installEventFilter(this);
    }
    if (navigation_) {
        connect(navigation_, &NavigationController::transitionFinished, this, &KeypadNavigator::scheduleRefresh);
    }
    // Keys and announcements go to many widgets, so the filter sits on the application. The
    // canvas's own events therefore arrive twice; the queued refresh folds them into one.
    qApp->installEventFilter(this);
}

KeypadNavigator::~KeypadNavigator()
{
    qApp->removeEventFilter(this);
    // The ring was made on the canvas, not as a child of this object, so it has to be deleted
    // here; without a canvas this deletes null, which does nothing.
    delete ring_.data();
}

QWidget* KeypadNavigator::focused() const
{
    return focused_;
}

QWidget* KeypadNavigator::enteredUnit() const
{
    return unit_;
}

FocusRing* KeypadNavigator::ring() const
{
    return ring_;
}

QWidget* KeypadNavigator::canvas() const
{
    return navigation_ ? navigation_->canvas() : nullptr;
}

void KeypadNavigator::startAccessibleMode()
{
    if (accessible_) {
        return;
    }
    accessible_ = true;
    emit accessibleModeChanged(true);
    // With no remembered place, refreshScope takes the current one as new and announces it.
    // accessible_ must be true by now, or it would return at once.
    screen_.clear();
    scope_.clear();
    refreshScope(true);
}

void KeypadNavigator::endAccessibleMode()
{
    if (!accessible_) {
        return;
    }
    accessible_ = false;
    focused_.clear();
    unit_.clear();
    member_ = -1;
    if (ring_) {
        ring_->track(nullptr);
    }
    if (speech_) {
        speech_->stop();
    }
    emit accessibleModeChanged(false);
}

bool KeypadNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == canvas() && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
        // An alert, a popover or a panel came or went.
        scheduleRefresh();
        return false;
    }
    if (watched == scope_.data() && watched != canvas() && event->type() == QEvent::Hide) {
        // A panel over a screen went (done, cancelled): back to the screen.
        scheduleRefresh();
        return false;
    }
    if (event->type() == Announcement::eventType()) {
        auto* source = qobject_cast<QWidget*>(watched);
        if (source != nullptr && canvas() != nullptr && source->window() == canvas()->window()) {
            say(static_cast<Announcement*>(event)->text());
        }
        return false;
    }
    // Spontaneous events come from the window system. Those the program sends itself, such as the
    // Escape in back(), go to their widget and do not drive the navigator again.
    if (event->type() != QEvent::KeyPress || !event->spontaneous()) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* area = canvas();
    if (widget == nullptr || area == nullptr || widget->window() != area->window()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift is not in the list, so a "+" that needs Shift still counts as volume up.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    return handleKey(key->key());
}

// Asks for Qt's keyboard focus, not the ring: a field can keep the focus while the ring walks the
// on-screen keyboard.
bool KeypadNavigator::isTyping() const
{
    return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
}

bool KeypadNavigator::handleKey(int key)
{
    const KeypadKey meaning = keypadKeyFor(key, isTyping() ? Typing::Yes : Typing::No);
    if (meaning == KeypadKey::None) {
        return false;
    }
    if (!accessible_) {
        // The first key starts accessible mode and says where the customer
        // is; it moves nothing.
        startAccessibleMode();
        return true;
    }
    // A queued refresh may not have run yet; this makes the key act on what the canvas shows now.
    // In an unchanged place it says nothing.
    refreshScope(true);
    switch (meaning) {
    case KeypadKey::Previous:
        move(-1, 0);
        break;
    case KeypadKey::Next:
        move(1, 0);
        break;
    case KeypadKey::Up:
        // Inside a unit the second argument asks for a row up; elsewhere it makes the move skip
        // keypadTurn and go to the element before.
        move(-1, -1);
        break;
    case KeypadKey::Down:
        move(1, 1);
        break;
    case KeypadKey::Select:
        activate();
        break;
    case KeypadKey::Back:
        back();
        break;
    case KeypadKey::Help:
        help();
        break;
    case KeypadKey::ReadPage:
        if (scope_) {
            say(SpokenText::readScope(scope_, canvas()));
        }
        break;
    case KeypadKey::LargeText:
        toggleLargeText();
        break;
    case KeypadKey::VolumeUp:
        changeVolume(0.1);
        break;
    case KeypadKey::VolumeDown:
        changeVolume(-0.1);
        break;
    case KeypadKey::None:
        break;
    }
    return true;
}

void KeypadNavigator::scheduleRefresh()
{
    if (!accessible_ || refreshQueued_) {
        return;
    }
    refreshQueued_ = true;
    // Deferred to the event loop, since a child can be reported before it is fully built, and
    // several changes then cost one refresh. The flag is cleared first, so a change made by the
    // refresh can queue another.
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        refreshScope(true);
    });
}

void KeypadNavigator::refreshScope(bool announce)
{
    QWidget* area = canvas();
    // While a screen slides in, its elements are not yet where they will
    // be; the end of the slide refreshes again.
    if (!accessible_ || area == nullptr || (navigation_ && navigation_->isAnimating())) {
        return;
    }
    QWidget* scope = FocusOrder::scope(area);
    ViewController* top = navigation_ ? navigation_->topViewController() : nullptr;
    // A push or pop leaves the scope on the canvas, so there the top screen is compared too. Under
    // a panel a changed screen does not count.
    const bool newScope = scope != scope_.data() || (scope == area && top != screen_.data());
    if (!newScope) {
        // The same place: the ring stays, unless what it was on has gone.
        if (focused_ && focused_->isVisibleTo(area)) {
            ring_->track(focused_);
            return;
        }
        if (unit_ && member_ >= 0) {
            // The member's widget may have been replaced; the same index is revealed again, and if
            // that gives nothing the ring goes to the first element.
            focusOn(FocusOrder::membersOf(unit_).reveal(member_), false);
            if (focused_) {
                return;
            }
        }
    }
    if (scope != area && scope != scope_.data()) {
        scope->installEventFilter(this);
    }
    scope_ = scope;
    screen_ = top;
    unit_.clear();
    member_ = -1;
    const QList<QWidget*> elements = FocusOrder::elements(scope, area, screensBelow());
    // On a screen the ring starts on its first element below the bar; the
    // bar's buttons come first in reading order but are reached with up.
    QWidget* first = elements.value(0);
    if (scope == area && navigation_) {
        for (QWidget* element : elements) {
            if (!navigation_->navigationBar()->isAncestorOf(element)) {
                first = element;
                break;
            }
        }
    }
    if (!announce || !newScope) {
        focusOn(first, false);
        return;
    }
    QString intro;
    if (Alert* alert = Alert::current(); alert != nullptr && scope != area) {
        intro = SpokenText::sentences({alert->title(), alert->message()});
    } else if (scope == area) {
        intro = placeName();
    } else {
        intro = scope->accessibleName();
    }
    // The ring moves silently first, because the line describes focused_ and say reads it; place
    // and element are then spoken as one line.
    focusOn(first, false);
    say(SpokenText::sentences({intro, SpokenText::describe(focused_)}));
}

QList<QWidget*> KeypadNavigator::screensBelow() const
{
    QList<QWidget*> views;
    if (navigation_) {
        ViewController* top = navigation_->topViewController();
        for (ViewController* screen : navigation_->viewControllers()) {
            if (screen != top && screen->isViewLoaded()) {
                views.append(screen->view());
            }
        }
    }
    return views;
}

QString KeypadNavigator::placeName() const
{
    ViewController* top = navigation_ ? navigation_->topViewController() : nullptr;
    return top != nullptr ? top->spokenName() : QString();
}

// Moves the ring and brings the widget into sight; null takes the ring away. It leaves unit_ and
// member_ to the caller and does not touch Qt's keyboard focus.
void KeypadNavigator::focusOn(QWidget* widget, bool speak)
{
    focused_ = widget;
    if (widget != nullptr) {
        // An element inside a scrolling page is brought into sight.
        for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                // A target drawn in parts: the part it stands on.
                const auto* target = dynamic_cast<const KeypadTarget*>(widget);
                const QRect part = target != nullptr ? target->keypadPartRect(target->keypadCurrentPart()) : QRect();
                if (part.isEmpty() || area->widget() == nullptr) {
                    area->ensureWidgetVisible(widget, 16, 16);
                } else {
                    const QPoint centre = widget->mapTo(area->widget(), part.center());
                    // ensureVisible takes a point and margins round it: for a part 100 wide the
                    // margin is 50 + 16 = 66, so the whole part shows with 16 to spare when the
                    // view has room.
                    area->ensureVisible(centre.x(), centre.y(), part.width() / 2 + 16, part.height() / 2 + 16);
                }
                break;
            }
        }
    }
    if (ring_) {
        ring_->track(widget);
    }
    if (speak && widget != nullptr) {
        say(SpokenText::describe(widget));
    }
}

// Tries three things in order: a step inside the entered unit, a turn of a target drawn in parts,
// a step to another element. The first that succeeds ends the move.
void KeypadNavigator::move(int step, int rows)
{
    if (unit_) {
        const FocusOrder::Members members = FocusOrder::membersOf(unit_);
        const int next = FocusOrder::nextMember(members.rects, member_, step, rows);
        if (next >= 0) {
            member_ = next;
            focusOn(members.reveal(next), true);
            return;
        }
        // Past the unit's edge: on to the element before or after it.
        focused_ = unit_;
        unit_.clear();
        member_ = -1;
    }
    if (auto* target = dynamic_cast<KeypadTarget*>(focused_.data()); target != nullptr && rows == 0) {
        if (target->keypadTurn(step)) {
            // The ring follows a target drawn in parts to its new part.
            focusOn(focused_, false);
            say(target->keypadDescription());
            return;
        }
    }
    const QList<QWidget*> elements = FocusOrder::elements(scope_, canvas(), screensBelow());
    if (elements.isEmpty()) {
        return;
    }
    const qsizetype at = elements.indexOf(focused_.data());
    // When focused_ is not in the list, the first element is taken. With five elements -1 wraps to
    // (-1 + 5) % 5 = 4, and 5 wraps to 0; the added size keeps the remainder from going negative.
    qsizetype next = at < 0 ? 0 : at + step;
    // The order wraps round, so every element can be reached both ways.
    next = (next + elements.size()) % elements.size();
    focusOn(elements[next], true);
}

void KeypadNavigator::activate()
{
    QWidget* widget = focused_;
    if (widget == nullptr) {
        return;
    }
    if (unit_) {
        const FocusOrder::Members members = FocusOrder::membersOf(unit_);
        members.activate(member_);
        // A key typed is said once more, as a keyboard echoes what it types.
        if (unit_ && qobject_cast<Keyboard*>(unit_.data()) != nullptr) {
            say(SpokenText::nameOf(members.reveal(member_)));
        }
        return;
    }
    if (FocusOrder::isUnit(widget)) {
        const FocusOrder::Members members = FocusOrder::membersOf(widget);
        if (members.rects.isEmpty()) {
            return;
        }
        unit_ = widget;
        member_ = 0;
        focusOn(members.reveal(0), true);
        return;
    }
    // KeypadTarget is tried before the widget classes, so a button or field that is also a target
    // uses its own action.
    if (auto* target = dynamic_cast<KeypadTarget*>(widget)) {
        target->keypadActivate();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        field->setFocus(Qt::OtherFocusReason);
        say(SpokenText::describe(field));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->isEnabled()) {
            button->click();
            confirmActivation(button);
        }
    } else {
        keypadTap(widget, widget->rect().center());
    }
}

void KeypadNavigator::confirmActivation(QWidget* widget)
{
    // A button that leads nowhere (a language, a toggle) is spoken again,
    // in the language now chosen and with its new state; one that opens a
    // screen or a panel is followed by that screen's announcement instead.
    QPointer<QWidget> pressed(widget);
    // Taken after the click but still naming the place before it, since the next refresh is what
    // updates them. The pointers are guarded because the click may lead to the deletion of what
    // they name.
    QPointer<QObject> screen = screen_;
    QPointer<QWidget> scope = scope_;
    QTimer::singleShot(0, this, [this, pressed, screen, scope] {
        QWidget* area = canvas();
        ViewController* top = navigation_ ? navigation_->topViewController() : nullptr;
        if (pressed && pressed == focused_ && area != nullptr && pressed->isVisibleTo(area) && top == screen.data() &&
            FocusOrder::scope(area) == scope.data()) {
            say(SpokenText::describe(pressed));
        }
    });
}

// Each press undoes one level: it leaves the entered unit, else deals with the panel on top, else
// pops the screen. On the last screen left it does nothing.
void KeypadNavigator::back()
{
    QWidget* area = canvas();
    if (unit_) {
        focusOn(unit_, true);
        unit_.clear();
        member_ = -1;
        return;
    }
    if (scope_ && scope_ != area) {
        // A panel that takes Escape closes itself (its Cancel); a popover
        // closes with a tap outside its panel; an alert waits for one of its
        // buttons.
        if (Alert::current() != nullptr) {
            return;
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // A new key event starts out accepted; ignoring it first means that acceptance afterwards
        // shows a widget took it.
        escape.ignore();
        QCoreApplication::sendEvent(scope_, &escape);
        if (!escape.isAccepted()) {
            QPoint outside(1, 1);
            if (!scope_->mask().isEmpty()) {
                // The mask limits where the widget receives taps, so the point lies just inside
                // the far corner of its bounds: 800 by 600 from 0,0 gives 798,598.
                outside = scope_->mask().boundingRect().bottomRight() - QPoint(1, 1);
            }
            keypadTap(scope_, outside);
        }
        return;
    }
    if (navigation_ && navigation_->viewControllers().size() > 1) {
        navigation_->popViewController(Animated::Yes);
    }
}

void KeypadNavigator::help()
{
    say(SpokenText::sentences({placeName(), SpokenText::describe(focused_), text("access.help")}));
}

void KeypadNavigator::changeVolume(double by)
{
    if (!speech_) {
        return;
    }
    speech_->setVolume(speech_->volume() + by);
    // The volume is read back from the service, so the spoken number is the one in force. Rounding
    // matters: 0.1 added eight times to 0 gives just under 0.8, which cut off would read as 79.
    const QString percent = QString::number(std::lround(speech_->volume() * 100));
    say(text("access.volume").replace(QStringLiteral("%@"), percent));
}

void KeypadNavigator::toggleLargeText()
{
    if (!textScale_) {
        return;
    }
    textScale_->setValue(textScale_->isLarge() ? TextScale::kNormal : TextScale::kLarge);
    say(text(textScale_->isLarge() ? "access.large_text.on" : "access.large_text.off"));
}

void KeypadNavigator::say(const QString& line)
{
    if (speech_ && accessible_) {
        // The mark comes from the widget under the ring, whatever the line is about, so callers
        // move the ring before they speak. Inside a unit that is the member, not the unit.
        const bool secret = focused_ && focused_->property(kPrivateSpeech).toBool();
        speech_->say(line, LanguageUtil::userLanguage(), secret ? SpeechRecord::Private : SpeechRecord::Recorded);
    }
}

}  // namespace kivo
