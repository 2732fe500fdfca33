/*
 * Paints a button as its picture with optional text on top, and takes its size hint from that
 * picture. Without a picture, both size hints fall back to QPushButton's.
 */
#include "platform/ui/ImageButton.h"

#include "platform/ui/Image.h"

#include <QPainter>

namespace kivo {

ImageButton::ImageButton(QWidget* parent) : WithImage(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

ImageButton::ImageButton(const QString& imageName, QWidget* parent) : ImageButton(parent)
{
    setImageName(imageName);
}

ImageButton::~ImageButton() = default;

QSize ImageButton::sizeHint() const
{
    if (!image_.isNull()) {
        return Image::pointSize(image_);
    }
    return QPushButton::sizeHint();
}

QSize ImageButton::minimumSizeHint() const
{
    // The small minimum lets a layout shrink the button below its picture's size.
    return image_.isNull() ? QPushButton::minimumSizeHint() : QSize(1, 1);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown()) {
        // Pressed pictures fade, as tablet buttons do; transparent corners
        // stay transparent.
        painter.setOpacity(0.5);
    }
    if (!image_.isNull()) {
        // The whole picture is stretched to the frame, so its proportions hold only if the frame
        // has the same ones.
        painter.drawPixmap(QRectF(rect()), image_, QRectF(image_.rect()));
    }
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
}

}  // namespace kivo
