#pragma once

#include "platform/ui/KeyboardLayout.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class QPainter;

namespace kivo {

// One key of the on-screen keyboard: a rounded key cap with its label, drawn
// darker (or, for the command keys, lighter) while the finger is down, so the
// pressed key is visible. It never takes the keyboard focus, so tapping it
// leaves the text field focused. Backspace repeats while held.
//
// Ownership: owned by its keyboard.
// Threads: the main thread only, like every widget.
class KeyboardKey : public QAbstractButton {
    Q_OBJECT
public:
    explicit KeyboardKey(const KeyboardKeySpec& spec, QWidget* parent = nullptr);
    ~KeyboardKey() override;

    const KeyboardKeySpec& spec() const { return spec_; }

    // The colours the key is drawn in, in its resting and pressed states;
    // every pair keeps a contrast of at least 4.5:1.
    QColor backgroundColor(bool pressed) const;
    QColor labelColor(bool pressed) const;

    // Holding backspace deletes once, then again after this delay, and then
    // at this interval until released.
    static constexpr int kRepeatDelayMs = 450;
    static constexpr int kRepeatIntervalMs = 90;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isCommandKey() const;
    void drawCap(QPainter& painter, bool pressed) const;

    KeyboardKeySpec spec_;
    // The key as drawn at rest and under the finger, at its current size.
    QPixmap restingCap_;
    QPixmap pressedCap_;
};

}  // namespace kivo
