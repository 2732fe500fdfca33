/*
 * Draws a header cell in two layers: paintEvent() fills the ground and draws the rule, and the
 * caption set up through the base class lies on top. layoutResource() wraps the cell in a factory
 * that makes a new one on each instantiation.
 */
#include "search/KivoIngredientSearchHeaderCollectionViewCell.h"

#include "util/Fonts.h"

#include <QPainter>

namespace kivo {

const QString KivoIngredientSearchHeaderCollectionViewCell::kReuseIdentifier =
    QStringLiteral("ingredient_header_cell");

// The caption's background is transparent so that the ground painted by paintEvent() shows
// through.
KivoIngredientSearchHeaderCollectionViewCell::KivoIngredientSearchHeaderCollectionViewCell(QWidget* parent)
    : KivoHeaderCollectionViewCell(parent, QStringLiteral("ingredientTitle"), Fonts::avenirBlack(34), 4,
                                   QStringLiteral("color: #d9b779; background: transparent;"))
{
    setObjectName(QStringLiteral("KivoIngredientSearchHeaderCollectionViewCell"));
}

KivoIngredientSearchHeaderCollectionViewCell::~KivoIngredientSearchHeaderCollectionViewCell() = default;

LayoutResource KivoIngredientSearchHeaderCollectionViewCell::layoutResource()
{
    return LayoutResource(QStringLiteral("KivoIngredientSearchHeaderCollectionViewCell"),
                          [] { return QList<QWidget*>{new KivoIngredientSearchHeaderCollectionViewCell}; });
}

void KivoIngredientSearchHeaderCollectionViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x14, 0x14, 0x17));
    // A thin gold rule under the name, as the home screen's panels have.
    painter.setPen(QPen(QColor(0xb8, 0x93, 0x4f), 1));
    // Measured from the bottom edge: in a cell of 1024 by 184 the rule runs from x 452 to 572 at y
    // 160.
    const int y = height() - 24;
    painter.drawLine(width() / 2 - 60, y, width() / 2 + 60, y);
}

}  // namespace kivo
