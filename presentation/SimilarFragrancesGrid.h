#pragma once

#include "platform/ui/KeypadTarget.h"
#include "store/Records.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

namespace kivo {

// The similar-fragrances grid at the foot of the details page, drawn by this
// one widget from plain data: rows of four cells, each a fragrance tile
// (white card, gender icon, bottle picture, brand, name, marker line), a
// picture button (a picture filling the cell, a title and a label in
// capitals) or an empty place. A tap on a cell that is not empty emits
// tapped() with its tag; a drag is left to the page, which scrolls.
//
// Every text rectangle and the row height come from the fonts' metrics at the
// text scale (setTextScale, 1.0 by default): a larger scale grows the texts,
// wraps or shortens them within their cell and shrinks the pictures, so no
// text is ever cut off.
//
// The keypad stops on the grid as one element whose parts are its cells:
// left and right move from cell to cell in reading order, select taps the
// cell, the ring frames the cell, and the cell's name is spoken. A screen
// reader sees each cell as a button of its own (AccessibleNames).
//
// Ownership: the grid owns its cells' data and the pictures it scaled; it
// shares the records.
// Threads: main thread only.
class SimilarFragrancesGrid : public QWidget, public KeypadTarget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    // The height of a row at text scale 1.0, in points.
    static constexpr int kRowHeight = 350;

    struct Cell {
        enum class Kind { Empty, Fragrance, Picture };
        Kind kind = Kind::Empty;
        int tag = -1;
        // Which cell it is ("recommendation_4", "familyButton_0"), for the
        // remote driver and tests.
        QString identifier;
        // What speech and screen readers call it.
        QString accessibleName;
        // A fragrance tile.
        FragrancePtr fragrance;
        BrandPtr brand;
        QPixmap bottle;
        // A picture button: the picture's resource name, the title and the
        // label (shown in capitals).
        QString image;
        QString title;
        QString label;
    };

    explicit SimilarFragrancesGrid(QWidget* parent = nullptr);
    ~SimilarFragrancesGrid() override;

    void setCells(QList<Cell> cells);
    const QList<Cell>& cells() const { return cells_; }
    // The index of the cell with `identifier`; -1 when none.
    int indexOf(const QString& identifier) const;
    // A cell's place in the grid, and the cell under `point` (-1 for none).
    QRect cellRect(int index) const;
    int cellAt(QPoint point) const;

    qreal textScale() const { return textScale_; }
    void setTextScale(qreal scale);
    // The height of one row at the current scale, from the fonts' metrics.
    int rowHeight() const;
    // The height the grid needs for its rows.
    int contentHeight() const;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Where each text of a cell is drawn, in the cell's own coordinates
    // (empty rectangles for texts the cell does not have).
    struct TextRects {
        QRect brand, name, marker, title, label;
    };
    TextRects textRects(int index) const;
    // The text shown in a rectangle: wrapped to its width and, where it has
    // more lines than the rectangle holds, shortened with an ellipsis.
    static QString fittedText(const QString& text, const QFont& font, QSize size, int flags);
    // The fonts of the cells' texts at `scale`.
    static QFont brandFont(qreal scale);
    static QFont nameFont(qreal scale);
    static QFont markerFont(qreal scale);
    static QFont captionFont(qreal scale);

    int currentCell() const { return current_; }

    // KeypadTarget: the cells are the parts.
    bool keypadTurn(int step) override;
    void keypadActivate() override;
    QString keypadDescription() const override;
    QString keypadRoleKey() const override;
    int keypadPartCount() const override;
    int keypadCurrentPart() const override;
    QRect keypadPartRect(int part) const override;
    QString keypadPartName(int part) const override;
    void keypadActivatePart(int part) override;

signals:
    void tapped(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The cells a tap reaches: every one but the empty ones.
    QList<int> parts() const;
    int columnWidth() const;
    int rowHeightFor(int column) const;
    void paintFragrance(QPainter& painter, int index, QSize size);
    void paintPicture(QPainter& painter, int index, QSize size);
    void forgetScaledPictures();

    // The row height and the cells' text rectangles, worked out once for a
    // column width and kept until the cells, the scale or the width change.
    struct Layout {
        int column = -1;
        int rowHeight = 0;
        QList<TextRects> texts;
    };
    const Layout& layoutFor(int column) const;
    void forgetLayout();
    TextRects workOutTextRects(int index, int column, int rowHeight) const;

    QList<Cell> cells_;
    mutable Layout layout_;
    // The pictures as scaled for their places, by cell.
    QList<QPixmap> scaled_;
    qreal textScale_ = 1.0;
    int pressed_ = -1;
    int current_ = -1;
};

}  // namespace kivo
