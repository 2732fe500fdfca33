#pragma once

#include <QImage>
#include <QString>

namespace kivo {

// QR codes drawn with libqrencode: black modules on white, with the quiet
// zone of four modules that readers need around the code. Readers guess the
// character set of 8-bit data, so links should be given in their
// percent-encoded ASCII form (QUrl::FullyEncoded).
class QrCode {
public:
    // The code of `text` (8-bit data, error correction level M) with every module
    // `modulePixels` square; a null image when the text cannot be encoded.
    static QImage render(const QString& text, int modulePixels);
    // The same, with whole-pixel modules making the picture at least
    // `minimumSide` wide, so phones read it from a metre away.
    static QImage renderAtLeast(const QString& text, int minimumSide);
    // Modules per side of the code of `text`, without the quiet zone; 0 on failure.
    static int moduleCount(const QString& text);

    static constexpr int kQuietZone = 4;
};

}  // namespace kivo
