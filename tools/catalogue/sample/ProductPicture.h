#pragma once

// Product pictures of the demo catalogue: studio renders of a perfume bottle,
// drawn with QPainter. The look (bottle shape, cap, liquid colour) follows
// from the fragrance's id, family and gender alone, so the pictures built into
// the bundle and the ones the image server renders on request always agree.
// No text is drawn, so rendering needs no font database and is safe on any
// thread, in a program with or without a GUI application object.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace kivo::sample {

enum class PictureSize { Medium, Large };

// Pixel size of each picture size (portrait, 3:4).
QSize pictureSize(PictureSize size);

struct BottleLook {
    qint64 fragranceId = 0;
    int familyId = 0;
    int genderId = 3;
};

// The fragrances whose pictures ship in the bundle: ids 1 to this number.
inline constexpr int kBuiltInPictureCount = 240;

QImage renderBottle(const BottleLook& look, QSize pixels);
// The render as JPEG bytes; empty if encoding fails.
QByteArray bottleJpeg(const BottleLook& look, PictureSize size);

// For the image server: the JPEG of the picture that the catalogue at
// `cataloguePath` names `fileName` in a fragrance's medium_image or
// large_image column, in that column's size. Empty when the file is not a
// catalogue or no fragrance names that picture. Opens the catalogue read-only
// for the call; safe to call from several threads at once.
QByteArray renderProductPicture(const QString& cataloguePath, const QString& fileName);

}  // namespace kivo::sample
