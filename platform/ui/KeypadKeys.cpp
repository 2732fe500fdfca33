/*
 * Maps a Qt key code to its meaning on the keypad, as a plain switch without state; whether a text
 * field is being typed into changes the answer for three keys.
 */
#include "platform/ui/KeypadKeys.h"

#include <Qt>

namespace kivo {

KeypadKey keypadKeyFor(int key, Typing typing)
{
    const bool typed = typing == Typing::Yes;
    switch (key) {
    case Qt::Key_Left:
        return KeypadKey::Previous;
    case Qt::Key_Right:
        return KeypadKey::Next;
    case Qt::Key_Up:
        return KeypadKey::Up;
    case Qt::Key_Down:
        return KeypadKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return KeypadKey::Select;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return KeypadKey::Back;
    // While typing, None leaves the key to the field; Escape and Back still mean Back.
    case Qt::Key_Backspace:
        return typed ? KeypadKey::None : KeypadKey::Back;
    case Qt::Key_F1:
    case Qt::Key_Help:
        return KeypadKey::Help;
    case Qt::Key_F2:
    case Qt::Key_MediaPlay:
        return KeypadKey::ReadPage;
    case Qt::Key_F3:
        return KeypadKey::LargeText;
    case Qt::Key_VolumeUp:
        return KeypadKey::VolumeUp;
    case Qt::Key_VolumeDown:
        return KeypadKey::VolumeDown;
    // The dedicated volume keys work while typing too; plus and minus are then characters for the
    // field.
    case Qt::Key_Plus:
        return typed ? KeypadKey::None : KeypadKey::VolumeUp;
    case Qt::Key_Minus:
        return typed ? KeypadKey::None : KeypadKey::VolumeDown;
    default:
        return KeypadKey::None;
    }
}

}  // namespace kivo
