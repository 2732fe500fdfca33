#include "driver/DriverInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QWidget>
// Header-only: the one public way to mark an event as coming from the window
// system. It needs no part of Qt's test library at run time.
#include <QtTest/qtestspontaneevent.h>

namespace kivo::driver {

namespace {

// The state of the driver's one mouse: its buttons and the time stamp of its
// last event. Time stamps follow the real clock, so a drag's speed is the
// speed its moves were sent at; each event moves on by at least a
// millisecond, and a release moves the clock on by a double-click interval,
// so that two taps never read as a double click.
Qt::MouseButtons buttons;
ulong timestamp = 0;
ulong skew = 0;
constexpr ulong kDoubleClickInterval = 500;

ulong now()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return ulong(clock.elapsed()) + skew;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint position)
{
    timestamp = std::max(timestamp + 1, now());
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    event.setTimestamp(timestamp);
    if (type == QEvent::MouseButtonRelease) {
        skew += kDoubleClickInterval;
    }
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

void sendKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent event(type, key, modifiers, text);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

// The text a key types by itself: letters in lower case, digits, the
// punctuation keys, space, and the control characters of the editing keys.
QString textOfKey(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    }
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        return QString(QChar(char16_t(key)));
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Delete:
        return QString(QChar(127));
    default:
        return {};
    }
}

// The key that types a character: its upper-case form for Latin letters and
// the printable characters of the first 256, the editing keys for their
// control characters.
Qt::Key keyOfCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'\b':
        return Qt::Key_Backspace;
    case u'\t':
        return Qt::Key_Tab;
    case u'\n':
    case u'\r':
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    default:
        break;
    }
    const char16_t upper = c.toUpper().unicode();
    return upper >= 0x20 && upper <= 0xff ? Qt::Key(upper) : Qt::Key_unknown;
}

// The modifier keys pressed before a key and released after it, in that order.
constexpr std::pair<Qt::KeyboardModifier, Qt::Key> kModifierKeys[] = {
    {Qt::ShiftModifier, Qt::Key_Shift},
    {Qt::ControlModifier, Qt::Key_Control},
    {Qt::AltModifier, Qt::Key_Alt},
    {Qt::MetaModifier, Qt::Key_Meta},
};

}  // namespace

void press(QWidget* widget, QPoint position)
{
    buttons |= Qt::LeftButton;
    sendMouse(widget, QEvent::MouseButtonPress, position);
}

void move(QWidget* widget, QPoint position)
{
    sendMouse(widget, QEvent::MouseMove, position);
}

void release(QWidget* widget, QPoint position)
{
    buttons &= ~Qt::MouseButtons(Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, position);
}

void click(QWidget* widget, QPoint position)
{
    QPointer<QWidget> target(widget);
    press(widget, position);
    if (target) {
        release(widget, position);
    }
}

void doubleClick(QWidget* widget, QPoint position)
{
    buttons |= Qt::LeftButton;
    sendMouse(widget, QEvent::MouseButtonDblClick, position);
    buttons &= ~Qt::MouseButtons(Qt::LeftButton);
}

void keyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QPointer<QWidget> target(widget);
    Qt::KeyboardModifiers held;
    for (const auto& [modifier, modifierKey] : kModifierKeys) {
        if (modifiers & modifier) {
            sendKey(widget, QEvent::KeyPress, modifierKey, held, {});
            held |= modifier;
        }
    }
    const QString text = textOfKey(key);
    if (target) {
        sendKey(widget, QEvent::KeyPress, key, modifiers, text);
    }
    if (target) {
        sendKey(widget, QEvent::KeyRelease, key, modifiers, text);
    }
    for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys) && target; ++it) {
        if (modifiers & it->first) {
            held &= ~Qt::KeyboardModifiers(it->first);
            sendKey(widget, QEvent::KeyRelease, it->second, held, {});
        }
    }
}

void typeText(QWidget* widget, const QString& text)
{
    QPointer<QWidget> target(widget);
    for (const QChar c : text) {
        if (!target) {
            return;
        }
        const QString typed(c);
        const Qt::Key key = keyOfCharacter(c);
        sendKey(widget, QEvent::KeyPress, key, Qt::NoModifier, typed);
        if (target) {
            sendKey(widget, QEvent::KeyRelease, key, Qt::NoModifier, typed);
        }
    }
}

}  // namespace kivo::driver
