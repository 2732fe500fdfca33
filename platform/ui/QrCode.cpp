/*
 * Turns text into a picture of its QR code. Drawing and counting both go through encode(), whose
 * null result becomes a null image or a count of zero. renderAtLeast() encodes once to learn the
 * size and again, through render(), to draw.
 */
#include "platform/ui/QrCode.h"

#include "platform/ui/QrencodeLibrary.h"

#include <QPainter>

#include <memory>

namespace kivo {

namespace {

struct QrFree {
    void operator()(QRcode* code) const { QrencodeLibrary::load().QRcode_free(code); }
};
using QrPointer = std::unique_ptr<QRcode, QrFree>;

QrPointer encode(const QString& text)
{
    const QrencodeLibrary& qrencode = QrencodeLibrary::load();
    // Without the library its entries are null, so this test must come before the call below.
    if (text.isEmpty() || !qrencode.isLoaded()) {
        return nullptr;
    }
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest symbol that holds the text.
    return QrPointer(qrencode.QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M));
}

}  // namespace

int QrCode::moduleCount(const QString& text)
{
    const QrPointer code = encode(text);
    return code ? code->width : 0;
}

QImage QrCode::render(const QString& text, int modulePixels)
{
    const QrPointer code = encode(text);
    if (!code || modulePixels < 1) {
        return {};
    }
    const int side = (code->width + 2 * kQuietZone) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each byte says whether the module is dark.
            if ((code->data[y * code->width + x] & 1) != 0) {
                painter.fillRect((x + kQuietZone) * modulePixels, (y + kQuietZone) * modulePixels, modulePixels,
                                 modulePixels, Qt::black);
            }
        }
    }
    return image;
}

QImage QrCode::renderAtLeast(const QString& text, int minimumSide)
{
    const int modules = moduleCount(text);
    if (modules == 0) {
        return {};
    }
    const int total = modules + 2 * kQuietZone;
    // Rounds up: 21 modules make a total of 29, and a minimum of 300 gives 328 / 29 = 11 pixels, a
    // picture 319 wide.
    return render(text, std::max(1, (minimumSide + total - 1) / total));
}

}  // namespace kivo
