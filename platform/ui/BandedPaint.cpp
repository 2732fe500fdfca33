#include "platform/ui/BandedPaint.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace kivo {

void BandedPaint::paint(QPainter& painter, const QRect& area,
                        const std::function<void(QPainter&, const QRect& band)>& draw)
{
    if (area.isEmpty()) {
        return;
    }
    // A band's height in the painter's units: the device may have more
    // pixels per unit (a high-density screen, a scaled canvas).
    qreal scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    scale *= std::max(std::abs(painter.worldTransform().m22()), std::abs(painter.worldTransform().m11()));
    const int rows = std::max(1, int(std::floor(kDeviceRows / std::max<qreal>(scale, 1e-3))));
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        const QRect band(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top));
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        draw(painter, band);
        painter.restore();
    }
}

}  // namespace kivo
