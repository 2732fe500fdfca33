#pragma once

#include "platform/ui/TableViewCell.h"

#include <QLabel>

namespace kivo {

// A plain one-line row: one label of plain text, left-aligned and centred
// vertically, 20 points from the left edge; a longer text is cut with an
// ellipsis. Reuse clears the text.
//
// Ownership: the row owns its label; the table view owns the row.
// Threads: main thread only.
class PlainTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit PlainTableViewCell(QWidget* parent = nullptr);
    ~PlainTableViewCell() override;

    QLabel* textLabel() const { return textLabel_; }
    void setText(const QString& text);

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString text_;
    QLabel* textLabel_ = nullptr;
};

}  // namespace kivo
