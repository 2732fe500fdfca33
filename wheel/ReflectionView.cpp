/*
 * Draws a faded, upside-down copy of a widget's lowest rows into a sibling label. Moving,
 * resizing, showing or changing the height or offset goes through layoutMirror(), which places the
 * label and then has updateReflection() redraw it. A new alpha leaves the frame alone and only
 * redraws.
 */
#include "wheel/ReflectionView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace kivo {

ReflectionView::ReflectionView(QWidget* parent) : QWidget(parent)
{
    mirror_ = new QLabel(parent);
    mirror_->setObjectName(QStringLiteral("reflectionView"));
    mirror_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mirror_->setScaledContents(true);
}

ReflectionView::~ReflectionView()
{
    // The parent may have deleted the label first; the QPointer is then null and the delete does
    // nothing.
    delete mirror_.data();
}

void ReflectionView::setReflectionAlpha(double alpha)
{
    alpha_ = alpha;
    updateReflection();
}

void ReflectionView::setReflectionHeight(double height)
{
    height_ = height;
    layoutMirror();
}

void ReflectionView::setReflectionOffset(double offset)
{
    offset_ = offset;
    layoutMirror();
}

void ReflectionView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    layoutMirror();
}

void ReflectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutMirror();
}

// As a sibling, the mirror doesn't follow the container's visibility, so showing and hiding are
// passed on by hand.
void ReflectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mirror_) {
        mirror_->show();
    }
    layoutMirror();
}

void ReflectionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (mirror_) {
        mirror_->hide();
    }
}

void ReflectionView::layoutMirror()
{
    if (!mirror_) {
        return;
    }
    const QRect frame = geometry();
    // QRect::bottom() is the last row inside the frame, hence the 1: top 100, height 350 and
    // offset 2 put the mirror at 452.
    mirror_->setGeometry(frame.left(), frame.bottom() + 1 + static_cast<int>(std::lround(offset_)), frame.width(),
                         static_cast<int>(std::lround(height_)));
    updateReflection();
}

void ReflectionView::updateReflection()
{
    if (!mirror_ || width() <= 0 || height_ <= 0) {
        return;
    }
    ++renders_;
    // A container lower than the reflection gives only the rows it has, which the label's scaled
    // contents stretch to its full height.
    const int h = static_cast<int>(std::lround(std::min<double>(height_, height())));
    const qreal ratio = devicePixelRatioF();
    // The lowest part of the container as drawn now, at the screen's scale.
    QPixmap strip(QSize(width(), h) * ratio);
    strip.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until filled.
    strip.fill(Qt::transparent);
    render(&strip, QPoint(), QRegion(0, height() - h, width(), h), QWidget::DrawWindowBackground | QWidget::DrawChildren);

    QPixmap mirrored(strip.size());
    mirrored.setDevicePixelRatio(ratio);
    mirrored.fill(Qt::transparent);
    QPainter painter(&mirrored);
    painter.setOpacity(alpha_);
    // Upside down: the row next to the container comes first.
    painter.drawPixmap(QRectF(0, 0, width(), h), strip.transformed(QTransform::fromScale(1, -1)), QRectF());
    // Opacity would also weaken the mask, applying alpha twice: 0.5 would show as 0.25 at the top.
    painter.setOpacity(1.0);
    // The grey ramp as a mask: fully visible at the top, nothing at the end.
    QLinearGradient ramp(0, 0, 0, h);
    ramp.setColorAt(0, QColor(0, 0, 0, 255));
    ramp.setColorAt(1, QColor(0, 0, 0, 0));
    // Keeps what is already painted, multiplied by the ramp's alpha; the ramp's black never shows.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRectF(0, 0, width(), h), ramp);
    painter.end();
    mirror_->setPixmap(mirrored);
}

}  // namespace kivo
