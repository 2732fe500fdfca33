/*
 * Paints a row in layers: the selection background, the separator, then whatever a subclass draws
 * in paintContents(). Both setters call update(), so a change shows at the next paint.
 */
#include "platform/ui/TableViewCell.h"

#include <QPainter>

namespace kivo {

TableViewCell::TableViewCell(QWidget* parent) : ReusableCell(parent) {}

TableViewCell::~TableViewCell() = default;

TableViewCell::SelectionStyle TableViewCell::selectionStyle() const
{
    return selectionStyle_;
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    selectionStyle_ = style;
    update();
}

QColor TableViewCell::separatorColor() const
{
    return separatorColor_;
}

void TableViewCell::setSeparatorColor(const QColor& color)
{
    separatorColor_ = color;
    update();
}

void TableViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (selectionStyle_ == SelectionStyle::Default && (isHighlighted() || isSelected())) {
        painter.fillRect(rect(), QColor(217, 217, 217));
    }
    if (separatorColor_.isValid()) {
        // The line starts 15 pixels in and runs to the right edge: a 320 by 44 row gets x 15, y
        // 43, width 305.
        painter.fillRect(QRect(15, height() - 1, width() - 15, 1), separatorColor_);
    }
    paintContents(painter);
}

void TableViewCell::paintContents(QPainter&) {}

}  // namespace kivo
