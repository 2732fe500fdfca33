#pragma once

#include <QPoint>

class QWidget;

namespace kivo {

// A press and release of the left button at `point` in `widget`, sent
// directly as a finger's tap would arrive: how the keypad activates what
// has no button of its own (a list's item, a popover's outside layer).
// The release is not sent when the press deleted the widget.
//
// Threads: main thread only.
void keypadTap(QWidget* widget, QPoint point);

}  // namespace kivo
