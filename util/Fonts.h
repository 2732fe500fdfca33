#pragma once

#include <QFont>
#include <QString>

namespace kivo {

// The named fonts of the screens. Each asks for a fixed PostScript name; a
// machine without it gets the free family of the substitution table (Avenir to
// Lato, Helvetica Neue to Liberation Sans, Times New Roman to Liberation Serif)
// with the weight and slant that the name implies. Sizes are points of the
// 1024 x 768 canvas, which the screens draw one point to one pixel.
class Fonts {
public:
    static QFont avenirMedium(qreal size);
    static QFont avenirBlack(qreal size);
    static QFont avenirHeavy(qreal size);
    static QFont helveticaNeue(qreal size);
    static QFont helveticaNeueItalic(qreal size);
    static QFont helveticaNeueLight(qreal size);
    static QFont timesNewRomanItalic(qreal size);

    // The font for a PostScript name, substituted where the machine lacks it.
    static QFont fontWithName(const QString& postScriptName, qreal size);
};

}  // namespace kivo
