#include "styles/KivoStyleCollectionViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/TextScale.h"
#include "screenbase/KivoBaseViewController.h"
#include "screenbase/Labels.h"
#include "util/Fonts.h"

namespace kivo {

const QString KivoStyleCollectionViewCell::kReuseIdentifier = QStringLiteral("Cell");

KivoStyleCollectionViewCell::KivoStyleCollectionViewCell(QWidget* parent) : CollectionViewCell(parent)
{
    imageView_ = new ImageView(this);
    imageView_->setObjectName(QStringLiteral("styleImageView"));
    imageView_->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    KivoBaseViewController::setTag(imageView_, kImageTag);

    // White on a dark band, so the name reads on any picture.
    nameLabel_ = makeCaption(this, QStringLiteral("styleNameLabel"), Fonts::avenirBlack(20),
                             QStringLiteral("color: white; background: rgba(0, 0, 0, 150); padding: 6px;"));
    nameLabel_->setWordWrap(true);
    KivoBaseViewController::setTag(nameLabel_, kNameTag);
}

KivoStyleCollectionViewCell::~KivoStyleCollectionViewCell() = default;

QWidget* KivoStyleCollectionViewCell::viewWithTag(int tag) const
{
    if (tag == kImageTag) {
        return imageView_;
    }
    if (tag == kNameTag) {
        return nameLabel_;
    }
    return nullptr;
}

void KivoStyleCollectionViewCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    imageView_->setImageName(QString());
    nameLabel_->clear();
}

void KivoStyleCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    // A one-point seam between tiles.
    imageView_->setGeometry(rect().adjusted(0, 0, -1, -1));
    // Two lines of the name inside the band's padding (6 points each side),
    // as high as large text needs.
    const int band = TextScale::linesHeight(nameLabel_, 2, 52) + 12;
    nameLabel_->setGeometry(0, height() - band - 1 - 40, width() - 1, band);
}

}  // namespace kivo
