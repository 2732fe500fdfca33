#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace kivo {

// Pictures of the bundle by resource name ("button_home", "logo",
// "intro_en_button", "1.jpg"): the name as given when it carries an
// extension, else the name with ".png", "@2x.png", ".svg", ".jpg" or
// ".jpeg", in that order. Pictures are drawn in points: a "@2x" picture, and
// an SVG (rendered at twice its size), count half their pixels. Loaded
// pictures are kept for the life of the process.
//
// Ownership: the process-wide cache owns the pictures; callers get shared
// copies.
//
// Threads: the main thread only, like every widget.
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

    // The picture drawn to fit `size` (its own size in points when empty),
    // one pixel a point: an SVG is rendered at exactly `size`, any other
    // picture is scaled into it keeping its proportions. Renders are kept
    // too, within a bounded cache. A null pixmap when the bundle has none.
    static QPixmap rendered(const QString& name, const QSize& size = {});
    // The picture scaled to cover `size` keeping its proportions, centred
    // and cut to `size`: what a button that a picture fills shows. Rendered
    // at the size shown, so the cache holds no pixel that is cut away, and
    // kept with the other renders. A null pixmap when the bundle has none.
    static QPixmap covering(const QString& name, const QSize& size);
    // The named picture's own size in points; an empty size when missing.
    static QSize naturalSize(const QString& name);

    // Widgets that show a bundle picture carry its resource name in this
    // property ("imageName"), so the remote driver can say which picture a
    // view shows. ImageView and ImageButton declare it as a Qt property.
    static const char* const kNameProperty;
    // Shows the picture (rendered at `size`) on a label or a button and
    // names it on the widget. A missing picture leaves the widget empty,
    // still named. A button's icon size becomes `size`, else the picture's.
    static void show(QLabel* label, const QString& name, const QSize& size = {});
    static void show(QAbstractButton* button, const QString& name, const QSize& size = {});
    // The picture name a widget carries; empty when none.
    static QString nameOf(const QWidget* widget);

    // Forgets every loaded picture (the bundle folder changed; tests).
    static void clearCache();
};

}  // namespace kivo
