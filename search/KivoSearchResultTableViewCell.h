#pragma once

#include "platform/ui/TableViewCell.h"

#include <QLabel>
#include <QPointer>

namespace kivo {

// A row of the search screen's list (reuse identifier "result_cell"): the
// match's name, under it the brand of a fragrance, and on the right the
// limited and discontinued markers ("L", "D", "LD"). The row's background
// is clear. When the row is reused its brand line is cleared; the other two
// labels are always written by the screen.
//
// Ownership: owns its three labels; the table view owns the row.
// Threads: main thread only, like every widget.
class KivoSearchResultTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit KivoSearchResultTableViewCell(QWidget* parent = nullptr);
    ~KivoSearchResultTableViewCell() override;

    QLabel* resultLabel() const { return resultLabel_; }
    QLabel* brandLabel() const { return brandLabel_; }
    QLabel* stockedLabel() const { return stockedLabel_; }

    void prepareForReuse() override;

    static constexpr int kRowHeight = 64;

private:
    QPointer<QLabel> resultLabel_;
    QPointer<QLabel> brandLabel_;
    QPointer<QLabel> stockedLabel_;
};

}  // namespace kivo
