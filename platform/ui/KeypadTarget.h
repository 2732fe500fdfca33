#pragma once

#include <QString>

namespace kivo {

// What a widget that is neither a button, a text field nor a list does with
// the keypad (the wheel): the navigator stops on it like on a button, turns
// it with left and right, and activates it with select.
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
};

}  // namespace kivo
