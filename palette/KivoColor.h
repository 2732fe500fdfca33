#pragma once

#include <QColor>
#include <QString>

namespace kivo {

// The colours of the fourteen fragrance families, and the CSS-style
// hexadecimal reader they are built with. Plain functions of the colour type;
// nothing here needs a widget.
class KivoColor {
public:
    // Reads "#rgb", "#argb", "#rrggbb", "#aarrggbb" and the shorter, odd and
    // longer lengths the kiosk accepts: a null or empty text is opaque black;
    // one leading "#" is dropped; up to two digits are padded on the left with
    // "0" to three; three and four digits are doubled (the fourth, first, is
    // the alpha); five and seven get a "0" in front; beyond eight only the last
    // eight count; an eight-digit text carries its alpha first. A pair that is
    // not two hexadecimal digits reads as 0. Written by hand because QColor's
    // own parser refuses the short, four-digit and odd lengths and reads nine
    // and twelve digits as wider channels instead of the last eight.
    static QColor colorWithCSS(const QString& css);

    static QColor aromatic();
    static QColor citrus();
    static QColor dryWoods();
    static QColor floral();
    static QColor floralOriental();
    static QColor fruity();
    static QColor green();
    static QColor mossyWoods();
    static QColor oriental();
    static QColor softFloral();
    static QColor softOriental();
    static QColor water();
    static QColor woods();
    static QColor woodyOriental();
};

}  // namespace kivo
