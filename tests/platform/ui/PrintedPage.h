#pragma once

#include <QImage>
#include <QString>

namespace kivo::test {

// A printed PDF read back with poppler's tools, as a printer would take it.

// The horizontal resolution of the first picture on the page, in pixels an
// inch (pdfimages -list); 0 when the page has no picture or cannot be read.
int pictureResolution(const QString& pdf);

// The first page drawn at `dotsPerInch` (pdftoppm), through a PNG file
// `scratch`.png; null when it cannot be drawn.
QImage rasterise(const QString& pdf, int dotsPerInch, const QString& scratch);

}  // namespace kivo::test
