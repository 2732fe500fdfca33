/*
 * Draws one picture in its frame according to the content mode, and reports taps once interaction
 * is turned on. paintEvent() works out a target rectangle and paints the picture into it band by
 * band, while the mouse handlers pair a left press with its release through pressed_.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/BandedPaint.h"
#include "platform/ui/Image.h"

#include <QMouseEvent>
#include <QPainter>

namespace kivo {

ImageView::ImageView(QWidget* parent) : WithImage(parent) {}

ImageView::ImageView(const QString& imageName, QWidget* parent) : WithImage(parent)
{
    setImageName(imageName);
}

ImageView::~ImageView() = default;

ImageView::ContentMode ImageView::contentMode() const
{
    return mode_;
}

void ImageView::setContentMode(ContentMode mode)
{
    mode_ = mode;
    update();
}

QSize ImageView::sizeHint() const
{
    return image_.isNull() ? QSize(0, 0) : Image::pointSize(image_);
}

void ImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = Image::pointSize(image_);
    QRectF target(rect());
    switch (mode_) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A 200x100 picture in a 100x100 view becomes 100x50 at y 25 when fitted, and 200x100 at x
        // -50 when filling, where the clip cuts both sides.
        const QSizeF scaled = natural.scaled(size(), mode_ == ContentMode::ScaleAspectFit ? Qt::KeepAspectRatio
                                                                                           : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.setClipRect(rect());
        break;
    }
    case ContentMode::Center:
        target = QRectF(QPointF((width() - natural.width()) / 2, (height() - natural.height()) / 2), natural);
        break;
    }
    // In bands: a scaled picture of many rows would go to the raster
    // engine's painting threads.
    BandedPaint::paint(painter, rect(), [&](QPainter& band, const QRect&) {
        // The target is in points but the source rectangle is in the picture's pixels, so a "@2x"
        // picture is drawn whole.
        band.drawPixmap(target, image_, QRectF(image_.rect()));
    });
}

void ImageView::setUserInteractionEnabled(bool enabled)
{
    interactive_ = enabled;
    // A press begun before the switch can no longer end as a tap.
    pressed_ = false;
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    if (!interactive_ || event->button() != Qt::LeftButton) {
        // QWidget's handler ignores the event, which passes it on to the parent.
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    // Cleared before the checks, so any release ends the press, even one that gives no tap.
    pressed_ = false;
    if (!interactive_ || !wasPressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (rect().contains(event->position().toPoint())) {
        // Emitted last, so the view is not touched after the slots have run.
        emit tapped(event->position());
    }
}

}  // namespace kivo
