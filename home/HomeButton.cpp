#include "home/HomeButton.h"

#include "platform/ui/BandedPaint.h"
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
    // The picture covers the button and is cut to it, keeping its shape;
    // it is rendered at the button's size once and kept.
    const QPixmap picture = Image::covering(background_, area.size());
    QPixmap emblem;
    QRect emblemArea;
    if (place_ != EmblemPlace::None) {
        const int side = qMin(width(), height()) * 9 / 20;
        emblem = Image::rendered(emblem_, QSize(side, side));
        const int centreY = place_ == EmblemPlace::Lower ? height() * 7 / 10 : height() * 3 / 10;
        emblemArea = QRect((width() - side) / 2, centreY - side / 2, side, side);
    }

    // In bands, as every full-height fill of a screen's first paint is, so
    // that the button's paint starts no painting threads.
    BandedPaint::paint(painter, area, [&](QPainter& band, const QRect&) {
        band.fillRect(area, dark);
        if (!picture.isNull()) {
            band.drawPixmap(area.topLeft(), picture);
        }
        if (!emblem.isNull()) {
            band.drawPixmap(emblemArea, emblem);
        }
        if (isDown()) {
            band.fillRect(area, QColor(0, 0, 0, 90));
        }
        // The house pictures carry their own frame; a plain button gets one.
        if (picture.isNull()) {
            band.setPen(QPen(QColor(0xc6, 0xa1, 0x5b, 150), 1));
            band.drawRect(QRectF(area).adjusted(6.5, 6.5, -6.5, -6.5));
        }
    });
}

}  // namespace kivo
