/*
 * Holds one wrapped caption and places it again on every resize, through a virtual layout step
 * that subclasses extend.
 */
#include "screenbase/KivoHeaderCollectionViewCell.h"

#include "screenbase/Labels.h"

namespace kivo {

KivoHeaderCollectionViewCell::KivoHeaderCollectionViewCell(QWidget* parent, const QString& captionName, QFont font,
                                                           qreal letterSpacing, const QString& styleSheet)
    : CollectionViewCell(parent)
{
    // The font is a by-value copy, so the caller's font keeps its own spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    caption_ = makeCaption(this, captionName, font, styleSheet);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
}

KivoHeaderCollectionViewCell::~KivoHeaderCollectionViewCell() = default;

void KivoHeaderCollectionViewCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    caption_->clear();
}

void KivoHeaderCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    layoutSubviews();
}

void KivoHeaderCollectionViewCell::layoutSubviews()
{
    // A cell 600 wide gives a caption 520 wide, starting at x = 40.
    caption_->setGeometry(rect().adjusted(40, 0, -40, 0));
}

}  // namespace kivo
