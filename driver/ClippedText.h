#pragma once

#include <QStringList>

class QWidget;

namespace kivo {

// The texts that do not fit their views among the views that show on a
// canvas: labels, buttons and the texts a widget draws itself (PaintedTexts,
// measured against their boxes) whose text is wider than the view, whose lines
// (word-wrapped ones included) need more height than it has, or whose ink
// reaches past its top or bottom edge (the accents above capitals, "Ö" and
// "É", are measured as drawn). One line per clipped text, naming the view,
// its text and what it needs against what it has.
//
// Threads: the main thread only, like the widgets it reads.
QStringList clippedTexts(QWidget* canvas);

}  // namespace kivo
