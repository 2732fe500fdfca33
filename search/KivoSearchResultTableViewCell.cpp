#include "search/KivoSearchResultTableViewCell.h"

#include <QPainter>

#include <utility>

namespace kivo {

KivoSearchResultTableViewCell::KivoSearchResultTableViewCell(const KivoSearchResultRowPainter& painter,
                                                             QWidget* parent)
    : TableViewCell(parent), painter_(painter)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

KivoSearchResultTableViewCell::~KivoSearchResultTableViewCell() = default;

void KivoSearchResultTableViewCell::setRow(KivoSearchResultRowPainter::Row row)
{
    row_ = std::move(row);
    const QString name = KivoSearchResultRowPainter::spokenName(row_);
    if (name != accessibleName()) {
        setAccessibleName(name);
    }
    if (row_ != painted_) {
        update();
    }
}

void KivoSearchResultTableViewCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // Nothing is repainted yet: the screen gives the row its next texts at
    // once, and only texts that differ from those on show are drawn again.
    row_ = {};
    setAccessibleName(QString());
}

QList<PaintedTexts::Text> KivoSearchResultTableViewCell::paintedTexts() const
{
    return painter_.texts(row_, width());
}

void KivoSearchResultTableViewCell::paintContents(QPainter& painter)
{
    painted_ = row_;
    painter_.paint(painter, row_, width());
}

}  // namespace kivo
