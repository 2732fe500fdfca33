#pragma once

#include <QRect>
#include <QString>

namespace kivo {

// What a widget that is neither a button, a text field nor a list does with
// the keypad (the wheel, a painted grid): the navigator stops on it like on a
// button, turns it with left and right, and activates it with select.
//
// A target may be made of parts it draws itself (the cells of a painted
// grid): then the ring frames the part the keypad stands on, a screen reader
// sees each part as a button of its own, and a page read out reads each
// part's name. A target without parts is one element (the wheel).
//
// Threads: main thread only, like the widget that implements it.
class KeypadTarget {
public:
    virtual ~KeypadTarget() = default;

    // Turns by one step (-1 back, +1 on); true when the widget took the
    // key (left and right then do not move the focus).
    virtual bool keypadTurn(int step) = 0;
    // Select on the widget.
    virtual void keypadActivate() = 0;
    // What it is called and what it shows now, spoken when it is reached
    // and after every turn, in the run-time language.
    virtual QString keypadDescription() const = 0;
    // The string key of the role spoken after the description.
    virtual QString keypadRoleKey() const { return QStringLiteral("access.role.wheel"); }

    // The parts: how many, which one the keypad stands on (-1 for none),
    // where each lies in the widget, its name, and a press on it.
    virtual int keypadPartCount() const { return 0; }
    virtual int keypadCurrentPart() const { return -1; }
    virtual QRect keypadPartRect(int /*part*/) const { return {}; }
    virtual QString keypadPartName(int /*part*/) const { return {}; }
    virtual void keypadActivatePart(int /*part*/) {}
};

}  // namespace kivo
