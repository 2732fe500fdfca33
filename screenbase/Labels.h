#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace kivo {

// The kinds of label the screens build by hand. Both builders make plain-text
// labels: what they show (catalogue names among it) is never read as markup.

// A caption over a picture or a button: centred, in `font`, passing taps to
// what lies beneath. Its colour and ground come from `styleSheet`, since a
// style sheet around it would override a palette colour.
QLabel* makeCaption(QWidget* parent, const QString& name, const QFont& font, const QString& styleSheet);

// A label in `font` coloured through its palette: cheaper to paint than a
// style sheet, which counts where a list repaints on every keystroke.
QLabel* makePaletteLabel(QWidget* parent, const QString& name, const QFont& font, const QColor& colour);

// Shows `text` in `label` centred, with `extraSpacing` points added between
// its lines (as rich text, the text escaped); the label's "plainText"
// property keeps the text itself. Returns the rich text shown.
QString setSpacedText(QLabel* label, const QString& text, int extraSpacing);

// The height a vertically centred one-line label needs for the ink of its
// text, at least `minimum`: the accents above capitals ("Ö", "É") reach above
// the font's ascent, so the text needs that much more room above and, to stay
// centred, below.
int inkFittingHeight(const QLabel* label, int minimum);

}  // namespace kivo
