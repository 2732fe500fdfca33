/*
 * Adds a picture behind the inherited caption. The picture's name is kept as state and reaches the
 * view only in layoutSubviews(), so setting a name, clearing it for reuse and resizing the cell
 * all end in the same pass.
 */
#include "screenbase/KivoStyleTitleCollectionViewCell.h"

#include "platform/ui/ImageView.h"
#include "util/Fonts.h"

#include <QGraphicsDropShadowEffect>

namespace kivo {

const QString KivoStyleTitleCollectionViewCell::kReuseIdentifier = QStringLiteral("header_cell");

KivoStyleTitleCollectionViewCell::KivoStyleTitleCollectionViewCell(QWidget* parent)
    : KivoHeaderCollectionViewCell(parent, QStringLiteral("styleTitle"), Fonts::avenirBlack(30), 3,
                                   QStringLiteral("color: white; background: transparent;"))
{
    setObjectName(QStringLiteral("KivoStyleTitleCollectionViewCell"));
    styleTitleImage_ = new ImageView(this);
    styleTitleImage_->setObjectName(QStringLiteral("styleTitleImage"));
    styleTitleImage_->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    styleTitleImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture lies under the caption.
    styleTitleImage_->lower();

    // The caption stays readable on light and dark pictures alike.
    auto* shadow = new QGraphicsDropShadowEffect(caption());
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 200));
    // The caption takes ownership of the effect, so nothing here deletes it.
    caption()->setGraphicsEffect(shadow);
}

KivoStyleTitleCollectionViewCell::~KivoStyleTitleCollectionViewCell() = default;

LayoutResource KivoStyleTitleCollectionViewCell::layoutResource()
{
    return LayoutResource(QStringLiteral("KivoStyleTitleCollectionViewCell"),
                          [] { return QList<QWidget*>{new KivoStyleTitleCollectionViewCell}; });
}

void KivoStyleTitleCollectionViewCell::setTitleImage(const QString& imageName)
{
    titleImage_ = imageName;
    layoutSubviews();
}

void KivoStyleTitleCollectionViewCell::prepareForReuse()
{
    // The base clears the caption; emptying the name and laying out again clears the picture,
    // which would otherwise stay until the next setTitleImage().
    KivoHeaderCollectionViewCell::prepareForReuse();
    titleImage_.clear();
    layoutSubviews();
}

void KivoStyleTitleCollectionViewCell::layoutSubviews()
{
    // Layout also runs on every resize, so the name is handed over only when it differs.
    if (styleTitleImage_->imageName() != titleImage_) {
        styleTitleImage_->setImageName(titleImage_);
    }
    styleTitleImage_->setGeometry(rect());
    // The base places the caption, so an override that left this call out would stop it following
    // the cell's size.
    KivoHeaderCollectionViewCell::layoutSubviews();
}

}  // namespace kivo
