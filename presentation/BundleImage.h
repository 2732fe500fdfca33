#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace kivo {

// Pictures of the application bundle by resource name ("button_home",
// "logo", "male"): "<name>.svg" is preferred, then "<name>.png". Widgets
// that show one carry its name in the property "imageName", so the remote
// driver can say which picture a view shows.
class BundleImage {
public:
    static const char* const kImageNameProperty;  // "imageName"

    // The file of a picture; null when the bundle has none.
    static QString pathForImage(const QString& name);
    // The picture's own size in points; empty when missing.
    static QSize naturalSize(const QString& name);
    // The picture drawn at `size` (its own size when empty); null when missing.
    static QPixmap pixmap(const QString& name, const QSize& size = {});

    // Shows the picture on a label or a button, and names it on the widget.
    // A missing picture leaves the widget empty, still named.
    static void show(QLabel* label, const QString& name, const QSize& size = {});
    static void show(QAbstractButton* button, const QString& name, const QSize& size = {});

    static QString imageNameOf(const QWidget* widget);
};

}  // namespace kivo
