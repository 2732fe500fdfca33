#include "search/KivoIngredientSearchHeaderCollectionViewCell.h"

#include "util/Fonts.h"

#include <QPainter>

namespace kivo {

const QString KivoIngredientSearchHeaderCollectionViewCell::kReuseIdentifier =
    QStringLiteral("ingredient_header_cell");

KivoIngredientSearchHeaderCollectionViewCell::KivoIngredientSearchHeaderCollectionViewCell(QWidget* parent)
    : CollectionViewCell(parent)
{
    setObjectName(QStringLiteral("KivoIngredientSearchHeaderCollectionViewCell"));
    ingredientTitle_ = new QLabel(this);
    ingredientTitle_->setObjectName(QStringLiteral("ingredientTitle"));
    ingredientTitle_->setTextFormat(Qt::PlainText);
    ingredientTitle_->setAlignment(Qt::AlignCenter);
    ingredientTitle_->setWordWrap(true);
    QFont font = Fonts::avenirBlack(34);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    ingredientTitle_->setFont(font);
    ingredientTitle_->setStyleSheet(QStringLiteral("color: #d9b779; background: transparent;"));
    ingredientTitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

KivoIngredientSearchHeaderCollectionViewCell::~KivoIngredientSearchHeaderCollectionViewCell() = default;

LayoutResource KivoIngredientSearchHeaderCollectionViewCell::layoutResource()
{
    return LayoutResource(QStringLiteral("KivoIngredientSearchHeaderCollectionViewCell"),
                          [] { return QList<QWidget*>{new KivoIngredientSearchHeaderCollectionViewCell}; });
}

void KivoIngredientSearchHeaderCollectionViewCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    ingredientTitle_->clear();
}

void KivoIngredientSearchHeaderCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    ingredientTitle_->setGeometry(rect().adjusted(40, 0, -40, 0));
}

void KivoIngredientSearchHeaderCollectionViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x14, 0x14, 0x17));
    // A thin gold rule under the name, as the home screen's panels have.
    painter.setPen(QPen(QColor(0xb8, 0x93, 0x4f), 1));
    const int y = height() - 24;
    painter.drawLine(width() / 2 - 60, y, width() / 2 + 60, y);
}

}  // namespace kivo
