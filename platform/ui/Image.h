#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace kivo {

// Pictures of the bundle by resource name ("button_home", "logo",
// "intro_en_button", "1.jpg"): the name as given when it carries an
// extension, else the name with ".png", "@2x.png", ".svg", ".jpg" or
// ".jpeg", in that order. Pictures are drawn in points: a "@2x" picture, and
// an SVG (rendered at twice its size), count half their pixels. Loaded
// pictures are kept for the life of the process.
//
// Main thread only, like every widget.
//
// Ownership: the process-wide cache owns the pictures; callers get shared
// copies.
class Image {
public:
    // A null pixmap when the bundle has no such picture.
    static QPixmap named(const QString& name);
    // A picture file anywhere (downloaded fragrance pictures).
    static QPixmap fromFile(const QString& path);
    // The file the name resolves to; a null string when none.
    static QString pathForName(const QString& name);
    // The picture's size in points.
    static QSize pointSize(const QPixmap& pixmap);
    // Forgets every loaded picture (the bundle folder changed; tests).
    static void clearCache();
};

}  // namespace kivo
