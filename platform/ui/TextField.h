#pragma once

#include "platform/ui/KeyboardLayout.h"

#include <QLineEdit>

namespace kivo {

// A one-line text field for a touch screen without a physical keyboard.
// Taking the focus (a tap, or becomeFirstResponder()) docks the kiosk's own
// on-screen keyboard (Keyboard) at the bottom of the canvas; losing it, being
// hidden or resignFirstResponder() puts the keyboard away. A physical
// keyboard keeps working beside it: the on-screen keys send the same key
// events a physical one does.
//
// textDidChange fires on every edit by the customer: typed, pasted, or from
// the on-screen keys (not for setText() by the program). keyboardFrameChanged
// fires when the on-screen keyboard appears for this field, changes its frame
// while the field is its client, or goes away from it (hidden, or taken by
// another field), with the frames before and after in canvas points.
//
// Ownership: owned by its parent; borrows the keyboard of its canvas.
// Threads: the main thread only, like every widget.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;

    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type);

    // Takes the focus and shows the on-screen keyboard for this field, also
    // while the kiosk's window is not the active one.
    void becomeFirstResponder();
    // Gives the focus up and puts the keyboard away.
    void resignFirstResponder();
    // Whether the on-screen keyboard types into this field.
    bool isFirstResponder() const;

signals:
    void textDidChange(const QString& text);
    void keyboardFrameChanged(const QRect& begin, const QRect& end);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    KeyboardType keyboardType_ = KeyboardType::Default;
    // Asked to take the focus while hidden: the keyboard shows with it.
    bool keyboardPending_ = false;
};

}  // namespace kivo
