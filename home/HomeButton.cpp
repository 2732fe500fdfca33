#include "home/HomeButton.h"

#include "platform/ui/Image.h"

#include <QPainter>

namespace kivo {

HomeButton::HomeButton(const QString& background, const QString& emblem, EmblemPlace place, QWidget* parent)
    : QPushButton(parent), background_(background), emblem_(emblem), place_(place)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty(Image::kNameProperty, background);
}

void HomeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect();

    QLinearGradient dark(0, 0, 0, height());
    dark.setColorAt(0, QColor(0x2b, 0x26, 0x30));
    dark.setColorAt(1, QColor(0x0d, 0x0d, 0x0f));
    painter.fillRect(area, dark);

    // The picture covers the button and is cropped to it, keeping its shape.
    const QSize natural = Image::naturalSize(background_);
    if (!natural.isEmpty()) {
        const QSize cover = natural.scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QPixmap picture = Image::rendered(background_, cover);
        const QPoint offset((cover.width() - area.width()) / 2, (cover.height() - area.height()) / 2);
        painter.drawPixmap(area, picture, QRect(offset, area.size()));
    }

    if (place_ != EmblemPlace::None) {
        const int side = qMin(width(), height()) * 9 / 20;
        const QPixmap emblem = Image::rendered(emblem_, QSize(side, side));
        if (!emblem.isNull()) {
            const int centreY = place_ == EmblemPlace::Lower ? height() * 7 / 10 : height() * 3 / 10;
            painter.drawPixmap(QRect((width() - side) / 2, centreY - side / 2, side, side), emblem);
        }
    }

    if (isDown()) {
        painter.fillRect(area, QColor(0, 0, 0, 90));
    }
    // The house pictures carry their own frame; a plain button gets one.
    if (natural.isEmpty()) {
        painter.setPen(QPen(QColor(0xc6, 0xa1, 0x5b, 150), 1));
        painter.drawRect(QRectF(area).adjusted(6.5, 6.5, -6.5, -6.5));
    }
}

}  // namespace kivo
