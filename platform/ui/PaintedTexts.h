#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

namespace kivo {

// A widget that draws its texts itself rather than through label widgets (a
// row of the search list): what it draws, so that whatever reads every text
// on show (the tour's measure of texts that do not fit) sees them as it sees
// labels.
//
// Threads: main thread only, like the widget that implements it.
class PaintedTexts {
public:
    // One text as drawn: in its box (the widget's coordinates; drawing cuts
    // the text off at the box), font, colour and alignment.
    struct Text {
        QString text;
        QFont font;
        QColor colour;
        QRect box;
        Qt::Alignment alignment;
    };

    virtual ~PaintedTexts() = default;

    // The texts drawn now, in reading order; none empty.
    virtual QList<Text> paintedTexts() const = 0;
};

}  // namespace kivo
