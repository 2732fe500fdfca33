#pragma once

// Reads QR codes back from a picture with zbar, so the tests check what a
// phone would decode rather than the pixels.
#include <QImage>
#include <QStringList>

#include <zbar.h>

namespace kivo::test {

// The texts of every QR code that zbar finds in `image`.
inline QStringList readQrCodes(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y) {
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    }
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image frame(static_cast<unsigned>(grey.width()), static_cast<unsigned>(grey.height()), "Y800",
                      pixels.constData(), static_cast<unsigned long>(pixels.size()));
    scanner.scan(frame);
    QStringList texts;
    for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
        texts << QString::fromStdString(symbol->get_data());
    }
    frame.set_data(nullptr, 0);
    return texts;
}

}  // namespace kivo::test
