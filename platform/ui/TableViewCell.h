#pragma once

#include "platform/ui/ReusableCell.h"

#include <QColor>

class QPainter;

namespace kivo {

// A row of a TableView. Screens derive their rows from it and add their own
// labels. While the finger is down (and while selected) a row with the
// default selection style shows a light grey background; otherwise its
// background is clear, so the table's background shows through.
//
// Ownership: as ReusableCell; the table view owns its rows.
//
// Threads: the main thread only, like every widget.
class TableViewCell : public ReusableCell {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(QWidget* parent = nullptr);
    ~TableViewCell() override;

    SelectionStyle selectionStyle() const;
    void setSelectionStyle(SelectionStyle style);

    // A line along the bottom edge, as lists usually have; none when invalid.
    QColor separatorColor() const;
    void setSeparatorColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the row's own contents over its background and separator, with
    // the painter of the row's paint event; rows that draw their texts
    // themselves (no label widgets) override it. The base draws nothing.
    virtual void paintContents(QPainter& painter);

private:
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    QColor separatorColor_ = QColor(200, 199, 204);
};

}  // namespace kivo
