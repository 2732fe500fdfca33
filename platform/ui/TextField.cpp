#include "platform/ui/TextField.h"

#include "platform/ui/Keyboard.h"

#include <QColor>
#include <QFocusEvent>
#include <QPalette>

namespace kivo {

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Names are not words: nothing completes or corrects them.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Qt draws the placeholder in the text colour at half strength, 4:1 on a
    // white field, too faint to read; this grey keeps 5:1.
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x73));
    setPalette(colours);
    connect(this, &QLineEdit::textEdited, this, &TextField::textDidChange);
}

TextField::~TextField()
{
    if (Keyboard* keyboard = Keyboard::existingFor(this)) {
        keyboard->detach(this);
    }
}

void TextField::setKeyboardType(KeyboardType type)
{
    keyboardType_ = type;
    if (isFirstResponder()) {
        Keyboard::forView(this)->attach(this);
    }
}

void TextField::becomeFirstResponder()
{
    setFocus(Qt::OtherFocusReason);
    if (isVisible()) {
        keyboardPending_ = false;
        Keyboard::forView(this)->attach(this);
    } else {
        keyboardPending_ = true;
    }
}

void TextField::resignFirstResponder()
{
    keyboardPending_ = false;
    if (Keyboard* keyboard = Keyboard::existingFor(this)) {
        keyboard->detach(this);
    }
    clearFocus();
}

bool TextField::isFirstResponder() const
{
    const Keyboard* keyboard = Keyboard::existingFor(this);
    return keyboard != nullptr && keyboard->client() == this;
}

void TextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Keyboard::forView(this)->attach(this);
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The kiosk's window losing its activation, or a menu opening, leaves
    // the keyboard where it is; focus going elsewhere puts it away.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        if (Keyboard* keyboard = Keyboard::existingFor(this)) {
            keyboard->detach(this);
        }
    }
}

void TextField::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    if (Keyboard* keyboard = Keyboard::existingFor(this)) {
        keyboard->detach(this);
    }
}

void TextField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (keyboardPending_) {
        keyboardPending_ = false;
        Keyboard::forView(this)->attach(this);
    }
}

void TextField::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // A tap on a focused field whose keyboard was hidden brings it back.
    if (!isFirstResponder()) {
        becomeFirstResponder();
    }
}

}  // namespace kivo
