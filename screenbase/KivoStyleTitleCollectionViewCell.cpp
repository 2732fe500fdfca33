#include "screenbase/KivoStyleTitleCollectionViewCell.h"

#include "platform/ui/ImageView.h"
#include "screenbase/Labels.h"
#include "util/Fonts.h"

#include <QGraphicsDropShadowEffect>

namespace kivo {

const QString KivoStyleTitleCollectionViewCell::kReuseIdentifier = QStringLiteral("header_cell");

KivoStyleTitleCollectionViewCell::KivoStyleTitleCollectionViewCell(QWidget* parent) : CollectionViewCell(parent)
{
    setObjectName(QStringLiteral("KivoStyleTitleCollectionViewCell"));
    styleTitleImage_ = new ImageView(this);
    styleTitleImage_->setObjectName(QStringLiteral("styleTitleImage"));
    styleTitleImage_->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    styleTitleImage_->setAttribute(Qt::WA_TransparentForMouseEvents);

    styleTitle_ = makeHeaderCaption(this, QStringLiteral("styleTitle"), Fonts::avenirBlack(30), 3,
                                    QStringLiteral("color: white; background: transparent;"));
    // The caption stays readable on light and dark pictures alike.
    auto* shadow = new QGraphicsDropShadowEffect(styleTitle_);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 200));
    styleTitle_->setGraphicsEffect(shadow);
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
    CollectionViewCell::prepareForReuse();
    titleImage_.clear();
    styleTitle_->clear();
    layoutSubviews();
}

void KivoStyleTitleCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    layoutSubviews();
}

void KivoStyleTitleCollectionViewCell::layoutSubviews()
{
    if (styleTitleImage_->imageName() != titleImage_) {
        styleTitleImage_->setImageName(titleImage_);
    }
    styleTitleImage_->setGeometry(rect());
    styleTitle_->setGeometry(rect().adjusted(40, 0, -40, 0));
}

}  // namespace kivo
