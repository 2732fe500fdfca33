/*
 * Fills one configuration with the wheel screen's fixed layout; only the two screen measures come
 * from the caller.
 */
#include "wheel/WheelScreenConfiguration.h"

namespace kivo {

WheelConfiguration wheelScreenConfiguration(qint64 screenWidth, qint64 screenHeight)
{
    WheelConfiguration c;
    for (int i = 1; i <= 7; ++i) {
        c.itemsArray.append(QStringLiteral("%1.jpg").arg(i));
    }
    for (int i = 1; i <= 6; ++i) {
        c.itemsArray.append(QStringLiteral("%1.jpg").arg(i));
    }
    // bufferElements stays at its default 0, so the ring holds each entry once.
    c.angle = 180;
    c.noOfVisibleItems = 13;
    c.itemSize = 40;
    c.isItemImageLandscape = true;
    c.zoomEffect = true;
    c.zoomFactor = 0;
    c.radiusOffset = 35;
    c.wheelViewWidth = screenWidth;
    c.wheelViewHeight = screenHeight;
    return c;
}

}  // namespace kivo
