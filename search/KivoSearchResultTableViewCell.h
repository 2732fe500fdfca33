#pragma once

#include "platform/ui/PaintedTexts.h"
#include "platform/ui/TableViewCell.h"
#include "search/KivoSearchResultRowPainter.h"

namespace kivo {

// A row of the search screen's list (reuse identifier "result_cell"): one
// widget that draws its name, brand and markers itself through the screen's
// row painter, with no label widgets, over the clear background of a table
// row (grey while touched). Its accessible name is its texts in reading
// order, as a row of labels was read, and it lists what it draws for the
// measures of the texts on show (PaintedTexts). When the row is reused its
// texts are cleared; the screen writes them all for the next row.
//
// Ownership: borrows the row painter of its screen, which is there for as
// long as the row can be drawn (the row goes with the screen's view, which
// the screen's base deletes at once, with nothing drawn in between); the
// table view owns the row.
// Threads: main thread only, like every widget.
class KivoSearchResultTableViewCell : public TableViewCell, public PaintedTexts {
    Q_OBJECT
public:
    explicit KivoSearchResultTableViewCell(const KivoSearchResultRowPainter& painter, QWidget* parent = nullptr);
    ~KivoSearchResultTableViewCell() override;

    const KivoSearchResultRowPainter::Row& row() const { return row_; }
    // Shows `row`; repaints only when it differs from the texts drawn last.
    void setRow(KivoSearchResultRowPainter::Row row);

    void prepareForReuse() override;

    QList<PaintedTexts::Text> paintedTexts() const override;

protected:
    void paintContents(QPainter& painter) override;

private:
    const KivoSearchResultRowPainter& painter_;
    KivoSearchResultRowPainter::Row row_;
    KivoSearchResultRowPainter::Row painted_;  // the texts drawn last
};

}  // namespace kivo
