#pragma once

#include <QRect>

#include <functional>

class QPainter;

namespace kivo {

// Paints an area in bands a few device rows high, each band clipped to itself
// and painted by the same drawing code.
//
// Qt's raster engine hands a fill or a turned picture of more rows than that
// to its thread pool and waits for the pool to finish: for the areas the kiosk
// repaints at a frame's pace (the wheel's glide) and the first paint of a
// screen, starting and waking those threads costs more than the painting,
// and on a busy machine a frame waits for threads that are not scheduled. A
// band is painted on the calling thread. The pixels are the same either way:
// every pixel is drawn once, by the same code, in its own band.
//
// Threads: the thread that owns the painter.
class BandedPaint {
public:
    // Device rows of one band: few enough that the raster engine paints them
    // itself.
    static constexpr int kDeviceRows = 16;

    // Calls `draw` once per band of `area` (in the painter's coordinates,
    // which must not be turned), with the painter clipped to the band and the
    // band's rectangle, so that what lies outside it can be skipped; the
    // painter's state is restored after each band.
    static void paint(QPainter& painter, const QRect& area,
                      const std::function<void(QPainter&, const QRect& band)>& draw);
};

}  // namespace kivo
