/*
 * Paints a perfume bottle from a fragrance's id, family and gender and encodes it as a JPEG. A
 * request by file name looks up the matching catalogue row, which gives the look and the size, and
 * then goes through the encoder to the painter. The id is hashed into the bottle's shape, cap,
 * label and shade, so the same look and size lead to the same drawing without any stored state.
 * The painter works from back to front, and the bounds of the chosen body place the neck, liquid,
 * label and cap.
 */
#include "tools/catalogue/sample/ProductPicture.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <sqlite3.h>

#include <cmath>

namespace kivo::sample {

namespace {

// The family colours, by family id (the same palette as the wheel).
QColor familyColour(int familyId)
{
    // The position in the table is the family id, 0 to 13, so the range check below has to change
    // together with the table. Other ids get a neutral grey.
    static const char* const colours[] = {
        "#009ac7", "#ef4136", "#f172ac", "#ec008c", "#c92d92", "#98012e", "#ba5a15",
        "#33715a", "#8a845c", "#ffde00", "#72c167", "#514e86", "#bb813b", "#f57b20",
    };
    if (familyId < 0 || familyId > 13) {
        return QColor(0x88, 0x88, 0x88);
    }
    return QColor(QString::fromLatin1(colours[familyId]));
}

// Scrambles the bits so that neighbouring ids give unrelated values. The arithmetic is unsigned
// and wraps on overflow by design of the language. Changing a constant or a shift would change the
// look of the bottles already drawn.
quint64 mix(quint64 z)
{
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Mixes linearly, alpha included: t = 0 gives a and t = 1 gives b. Callers keep t between 0 and 1,
// so the channels stay in range.
QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The bottle's outline in a 300 x 400 design space, standing on y = 330.
QPainterPath bodyPath(int shape, QRectF* bounds)
{
    // The caller reduces the shape to 0 to 5, and 5 takes the default branch. The outline's bounds
    // go out through the pointer, which must not be null.
    QPainterPath path;
    switch (shape) {
    case 0:  // block
        path.addRoundedRect(QRectF(90, 180, 120, 150), 10, 10);
        break;
    case 1:  // slim column
        path.addRoundedRect(QRectF(112, 130, 76, 200), 14, 14);
        break;
    case 2: {  // round flask with a flat foot
        // The circle reaches down to y = 332; cutting away everything from 326 leaves the flat
        // foot there.
        path.addEllipse(QPointF(150, 252), 80, 80);
        QPainterPath cut;
        cut.addRect(QRectF(0, 326, 300, 80));
        path = path.subtracted(cut);
        break;
    }
    case 3: {  // faceted
        const QPolygonF poly({QPointF(110, 180), QPointF(190, 180), QPointF(215, 210), QPointF(215, 300),
                              QPointF(190, 330), QPointF(110, 330), QPointF(85, 300), QPointF(85, 210)});
        path.addPolygon(poly);
        // The polygon ends at its last point, so closing it adds the missing left edge.
        path.closeSubpath();
        break;
    }
    case 4: {  // tapered
        path.moveTo(112, 160);
        path.lineTo(188, 160);
        path.quadTo(222, 250, 214, 322);
        path.quadTo(213, 330, 204, 330);
        path.lineTo(96, 330);
        path.quadTo(87, 330, 86, 322);
        path.quadTo(78, 250, 112, 160);
        path.closeSubpath();
        break;
    }
    default: {  // drop
        path.moveTo(150, 165);
        path.cubicTo(190, 215, 225, 250, 225, 285);
        path.cubicTo(225, 315, 200, 330, 150, 330);
        path.cubicTo(100, 330, 75, 315, 75, 285);
        path.cubicTo(75, 250, 110, 215, 150, 165);
        path.closeSubpath();
        break;
    }
    }
    *bounds = path.boundingRect();
    return path;
}

// top is the cap's lower edge, and the shapes extend upwards from it: style 0 covers top - 56 to
// top.
void drawCap(QPainter& p, int style, double top, const QColor& metal, const QColor& dark)
{
    QLinearGradient shine(0, 0, 1, 0);
    // In object mode the gradient runs from 0 to 1 across the shape being filled, so one
    // definition suits caps of 40 and of 80 units alike.
    shine.setCoordinateMode(QGradient::ObjectMode);
    shine.setColorAt(0.0, dark);
    shine.setColorAt(0.35, metal.lighter(150));
    shine.setColorAt(0.55, metal);
    shine.setColorAt(1.0, dark);
    p.setBrush(shine);
    p.setPen(QPen(dark.darker(130), 1.2));
    switch (style) {
    case 0:
        p.drawRoundedRect(QRectF(122, top - 56, 56, 56), 4, 4);
        break;
    case 1:
        p.drawRoundedRect(QRectF(130, top - 72, 40, 72), 6, 6);
        break;
    case 2:
        p.drawEllipse(QPointF(150, top - 30), 31, 31);
        break;
    case 3:
        p.drawRoundedRect(QRectF(110, top - 32, 80, 32), 6, 6);
        break;
    default: {
        const QPolygonF gem({QPointF(150, top - 70), QPointF(178, top - 40), QPointF(165, top), QPointF(135, top),
                             QPointF(122, top - 40)});
        p.drawPolygon(gem);
        // Thin translucent lines over the filled polygon suggest its facets.
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.drawLine(QPointF(150, top - 70), QPointF(150, top));
        p.drawLine(QPointF(122, top - 40), QPointF(178, top - 40));
        break;
    }
    }
}

}  // namespace

// Both sizes keep the 3:4 proportions of the 300 x 400 design space, giving even scales of 1.6 and
// 0.8, so that circles stay round.
QSize pictureSize(PictureSize size)
{
    return size == PictureSize::Large ? QSize(480, 640) : QSize(240, 320);
}

// Returns a null image for an empty size. Drawing order matters throughout, since later parts
// cover the edges of earlier ones.
QImage renderBottle(const BottleLook& look, QSize pixels)
{
    if (pixels.isEmpty()) {
        return {};
    }
    // Each choice below reads the hash from a different bit position, so that shape, cap, label
    // and shade do not simply change in step.
    const quint64 h = mix(static_cast<quint64>(look.fragranceId) * 0x100000001b3ULL + 17);
    const int shape = static_cast<int>(h % 6);
    const int capStyle = static_cast<int>((h >> 8) % 5);
    const int labelStyle = static_cast<int>((h >> 16) % 3);
    const double shade = static_cast<double>((h >> 24) % 100) / 100.0;

    const QColor family = familyColour(look.familyId);
    // shade runs from 0.00 to 0.99, and its distance from 0.5 sets the strength: 0.10 mixes in 0.4
    // * 0.5 = 20% white, 0.90 mixes in 20% black. The family colour stays dominant, as the share
    // is at most 25%.
    const QColor liquid = blend(family, shade < 0.5 ? QColor(Qt::white) : QColor(Qt::black), std::fabs(shade - 0.5) * 0.5);
    QColor metal = look.genderId == 1 ? QColor(0xc9, 0xa2, 0x4d) : look.genderId == 2 ? QColor(0x22, 0x22, 0x24)
                                                                                      : QColor(0xb8, 0xbc, 0xc2);
    // About one bottle in five swaps the gender's metal for a dark tone of the family colour.
    if (((h >> 32) % 5) == 0) {
        metal = family.darker(170);
    }
    const QColor metalDark = metal.darker(190);

    QImage image(pixels, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in design units, whatever the pixel size.
    p.scale(pixels.width() / 300.0, pixels.height() / 400.0);

    // Studio backdrop: ivory to a light tint of the family colour.
    QLinearGradient backdrop(0, 0, 0, 400);
    backdrop.setColorAt(0.0, QColor(0xfb, 0xf9, 0xf6));
    backdrop.setColorAt(0.78, blend(QColor(0xf4, 0xf0, 0xea), family, 0.10));
    backdrop.setColorAt(1.0, blend(QColor(0xe9, 0xe3, 0xdb), family, 0.16));
    p.fillRect(QRectF(0, 0, 300, 400), backdrop);
    QRadialGradient glow(QPointF(150, 220), 150);
    QColor glowColour = family;
    glowColour.setAlpha(46);
    glow.setColorAt(0.0, glowColour);
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, 300, 400), glow);

    // Shadow on the floor.
    QRadialGradient shadow(QPointF(150, 332), 90);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.save();
    // Moving the origin to the shadow's centre before scaling squashes it around y = 332 instead
    // of the top of the picture. The circle of radius 90 becomes an ellipse 90 wide and 14.4 high
    // on each side of the centre.
    p.translate(150, 332);
    p.scale(1.0, 0.16);
    p.translate(-150, -332);
    p.fillRect(QRectF(40, 240, 220, 184), shadow);
    p.restore();

    QRectF bounds;
    const QPainterPath body = bodyPath(shape, &bounds);

    // Neck and collar, then the glass with its liquid.
    p.setPen(Qt::NoPen);
    p.setBrush(blend(metal, QColor(Qt::white), 0.25));
    // The neck reaches 2 units into the body, so the glass drawn afterwards covers the joint.
    p.drawRect(QRectF(137, bounds.top() - 12, 26, 14));

    QColor glass = blend(liquid, QColor(Qt::white), 0.55);
    glass.setAlpha(235);
    p.setBrush(glass);
    p.setPen(QPen(liquid.darker(150), 1.6));
    p.drawPath(body);

    p.save();
    p.setClipPath(body);
    // Leaves the top 14% of the body's height unfilled: the block shape spans 180 to 330, so its
    // liquid starts at 201.
    const double level = bounds.top() + bounds.height() * 0.14;
    QLinearGradient liquidFill(bounds.left(), 0, bounds.right(), 0);
    liquidFill.setColorAt(0.0, liquid.darker(135));
    liquidFill.setColorAt(0.45, liquid);
    liquidFill.setColorAt(1.0, liquid.darker(160));
    // The rectangle runs past the foot of the bottle, and the clip path trims it to the outline.
    p.fillRect(QRectF(bounds.left(), level, bounds.width(), bounds.height()), liquidFill);
    // Highlights of the glass.
    QLinearGradient stripe(bounds.left(), 0, bounds.left() + bounds.width() * 0.3, 0);
    stripe.setColorAt(0.0, QColor(255, 255, 255, 0));
    stripe.setColorAt(0.5, QColor(255, 255, 255, 120));
    stripe.setColorAt(1.0, QColor(255, 255, 255, 0));
    // The gradient ends at 30% of the width in full transparency, so the part of this rectangle
    // beyond that adds nothing.
    p.fillRect(QRectF(bounds.left() + bounds.width() * 0.08, bounds.top(), bounds.width() * 0.3, bounds.height()), stripe);
    p.fillRect(QRectF(bounds.right() - bounds.width() * 0.12, bounds.top(), bounds.width() * 0.04, bounds.height()),
               QColor(255, 255, 255, 70));
    p.restore();
    // The liquid has painted over the inner half of the first outline, so a light edge is drawn
    // again once the clip is lifted.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.0));
    p.drawPath(body);

    // The label: a plaque, a band or an engraved emblem.
    const QPointF centre(150, bounds.top() + bounds.height() * 0.58);
    // The label's centre lies 58% down the body, which for the block shape is 180 + 87 = 267.
    if (labelStyle == 0) {
        p.setBrush(QColor(0xfa, 0xf7, 0xf0, 235));
        p.setPen(QPen(metalDark, 1.0));
        p.drawRect(QRectF(centre.x() - 34, centre.y() - 20, 68, 40));
        p.setPen(QPen(metalDark, 0.8));
        p.drawLine(QPointF(centre.x() - 22, centre.y() - 4), QPointF(centre.x() + 22, centre.y() - 4));
        p.drawLine(QPointF(centre.x() - 14, centre.y() + 6), QPointF(centre.x() + 14, centre.y() + 6));
    } else if (labelStyle == 1) {
        p.save();
        // The band is as wide as the body's bounds, so without the clip it would stick out beside
        // the round and tapered shapes.
        p.setClipPath(body);
        p.fillRect(QRectF(bounds.left(), centre.y() - 11, bounds.width(), 22), QColor(0x12, 0x12, 0x12, 215));
        p.setPen(QPen(blend(metal, QColor(Qt::white), 0.4), 1.0));
        p.drawLine(QPointF(centre.x() - 20, centre.y()), QPointF(centre.x() + 20, centre.y()));
        p.restore();
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.4));
        const QPolygonF diamond({QPointF(centre.x(), centre.y() - 16), QPointF(centre.x() + 12, centre.y()),
                                 QPointF(centre.x(), centre.y() + 16), QPointF(centre.x() - 12, centre.y())});
        p.drawPolygon(diamond);
        p.drawEllipse(centre, 4, 4);
    }

    // The cap's lower edge meets the top of the neck, 12 units above the body.
    drawCap(p, capStyle, bounds.top() - 12, metal, metalDark);
    p.end();
    return image;
}

// Empty bytes stand for failure, whether the image is null or the encoder refuses it.
QByteArray bottleJpeg(const BottleLook& look, PictureSize size)
{
    const QImage image = renderBottle(look, pictureSize(size));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPG", 88)) {
        return {};
    }
    return bytes;
}

// Finds the fragrance that a picture name belongs to and draws it anew. An unknown name, an empty
// one or a catalogue that cannot be opened gives empty bytes.
QByteArray renderProductPicture(const QString& cataloguePath, const QString& fileName)
{
    if (fileName.isEmpty()) {
        return {};
    }
    sqlite3* db = nullptr;
    // The connection stays within this call and so on one thread, which is what SQLite asks for
    // when its mutex is left out.
    if (sqlite3_open_v2(QFile::encodeName(cataloguePath).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    // The file name is bound as a value, never spliced into the SQL.
    sqlite3_stmt* st = nullptr;
    BottleLook look;
    bool found = false;
    PictureSize size = PictureSize::Large;
    // One bound value serves all three uses of ?1. If several rows share the name, the lowest id
    // wins.
    if (sqlite3_prepare_v2(db,
                           "select id, family_id, gender_id, large_image = ?1 from fragrance "
                           "where large_image = ?1 or medium_image = ?1 order by id limit 1",
                           -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray name = fileName.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, as name goes out of scope before the
        // statement is finalized.
        sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            look.fragranceId = sqlite3_column_int64(st, 0);
            look.familyId = sqlite3_column_int(st, 1);
            look.genderId = sqlite3_column_int(st, 2);
            // The comparison gives 1 when the large picture matches. If large_image is NULL the
            // result is NULL, which reads as 0 and selects the medium size. A name found in both
            // columns gives the large one.
            size = sqlite3_column_int(st, 3) != 0 ? PictureSize::Large : PictureSize::Medium;
            found = true;
        }
    }
    // Also reached when the prepare failed; finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found ? bottleJpeg(look, size) : QByteArray();
}

}  // namespace kivo::sample
