#pragma once

#include "platform/ui/PaintedTexts.h"

#include <QFont>
#include <QList>
#include <QString>

class QPainter;

namespace kivo {

// How a row of the search screen's list is drawn: the match's name, under it
// the brand of a fragrance, and on the right the limited and discontinued
// markers ("L", "D", "LD"), each text in its own font and colour, drawn as
// written (never as markup). The row draws its texts itself, with no label
// widgets, since the list is redrawn on every keystroke.
//
// The text scale (1.0 by default; 1.5 in large-text mode) scales the fonts
// and the gaps between the lines; each line's box is at least its font's
// height, so the row grows with its texts and no line is cut off above or
// below. The side margins stay: the rows span the screen's width.
class KivoSearchResultRowPainter {
public:
    // What one row shows.
    struct Row {
        QString name;
        QString brand;  // empty but for a fragrance
        QString marks;  // "", "L", "D" or "LD"
        bool operator==(const Row&) const = default;
    };

    using Text = PaintedTexts::Text;

    KivoSearchResultRowPainter();

    qreal textScale() const { return scale_; }
    void setTextScale(qreal scale);

    // The height of every row at the current scale (64 points at 1.0).
    int rowHeight() const { return rowHeight_; }

    // The row's non-empty texts for a row `width` wide, in reading order.
    QList<Text> texts(const Row& row, int width) const;
    // Draws the row's texts in a row `width` wide at the painter's origin.
    void paint(QPainter& painter, const Row& row, int width) const;

    // The row as it is read out: its non-empty texts, in reading order.
    static QString spokenName(const Row& row);

private:
    qreal scale_ = 1.0;
    QFont nameFont_;
    QFont brandFont_;
    QFont marksFont_;
    int nameTop_ = 0;
    int nameHeight_ = 0;
    int brandTop_ = 0;
    int brandHeight_ = 0;
    int marksWidth_ = 0;
    int rowHeight_ = 0;
};

}  // namespace kivo
