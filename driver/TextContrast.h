#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

namespace kivo {

// The texts on show whose contrast against what lies behind them is below
// what a reader with low vision needs: 4.5:1, or 3:1 for large text (18
// points or more, or bold from 14 points). Measured from the rendered
// canvas: each text view is drawn with and without its text, the pixels the
// text changes are its ink, and the contrast of the strongest tenth of them
// (the cores of the strokes, not their smoothed edges) against the same
// pixels without the text is the text's. Only what a tap could reach is
// measured: beneath an alert or a panel the dimmed screen is not, nor is a
// control that is disabled (faint on purpose, as it cannot be used). One line
// per text, naming its view, its text and its contrast against the need.
//
// Threads: the main thread only, like the widgets it reads.
QStringList lowContrastTexts(QWidget* canvas);

// The contrast ratio of two colours (1 to 21), from their relative
// luminance.
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace kivo
