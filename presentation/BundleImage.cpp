/*
 * Turns resource names into pictures and puts them on widgets. Both naturalSize and pixmap first
 * resolve the name to a file and then branch on its extension: an SVG goes through QSvgRenderer,
 * anything else through Qt's raster readers. The show overloads build on pixmap and store the name
 * in a dynamic property, which imageNameOf reads back.
 */
#include "presentation/BundleImage.h"

#include "platform/ui/Image.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

namespace kivo {

const char* const BundleImage::kImageNameProperty = "imageName";

QString BundleImage::pathForImage(const QString& name)
{
    // The same resolution as the screen layer's pictures ("name.png",
    // "name@2x.png", "name.svg", "name.jpg", or the name with its extension).
    return Image::pathForName(name);
}

QSize BundleImage::naturalSize(const QString& name)
{
    const QString path = pathForImage(name);
    if (path.isEmpty()) {
        return {};
    }
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        return renderer.isValid() ? renderer.defaultSize() : QSize();
    }
    return QImageReader(path).size();
}

QPixmap BundleImage::pixmap(const QString& name, const QSize& size)
{
    const QString path = pathForImage(name);
    if (path.isEmpty()) {
        return {};
    }
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            return {};
        }
        // QSize::isEmpty holds when either side is zero or less, so 100 x 0 also falls back to the
        // file's default size. The drawing is stretched to fill the target exactly, unlike the
        // raster branch.
        const QSize target = size.isEmpty() ? renderer.defaultSize() : size;
        QImage image(target, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
        painter.end();
        return QPixmap::fromImage(image);
    }
    QPixmap picture(path);
    if (picture.isNull() || size.isEmpty() || picture.size() == size) {
        return picture;
    }
    // Fits the picture inside `size`, so one side can come out smaller: 200 x 100 asked at 50 x 50
    // gives 50 x 25.
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void BundleImage::show(QLabel* label, const QString& name, const QSize& size)
{
    label->setProperty(kImageNameProperty, name);
    label->setPixmap(pixmap(name, size));
}

void BundleImage::show(QAbstractButton* button, const QString& name, const QSize& size)
{
    button->setProperty(kImageNameProperty, name);
    const QPixmap picture = pixmap(name, size);
    button->setIcon(QIcon(picture));
    // Without this the button would draw the picture at the style's default icon size.
    button->setIconSize(size.isEmpty() ? picture.size() : size);
}

QString BundleImage::imageNameOf(const QWidget* widget)
{
    return widget->property(kImageNameProperty).toString();
}

}  // namespace kivo
