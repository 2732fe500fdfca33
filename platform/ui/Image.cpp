#include "platform/ui/Image.h"

#include "platform/core/Bundle.h"
#include "util/InstallLayout.h"

#include <QAbstractButton>
#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include <utility>

namespace kivo {
namespace {

QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

// Renders at a given size, keyed by file and size (so a changed bundle
// folder is never served an old picture); bounded by their pixels (the cost
// is in KiB), so a window resized many times does not keep every full-screen
// render.
QCache<QString, QPixmap>& renderCache()
{
    static QCache<QString, QPixmap> renders(64 * 1024);
    return renders;
}

// The pictures' own sizes in points, by file: a few bytes for each picture
// of the bundle.
QHash<QString, QSize>& sizeCache()
{
    static QHash<QString, QSize> sizes;
    return sizes;
}

QPixmap load(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            return {};
        }
        const QSize size = renderer.defaultSize();
        QPixmap pixmap(size * 2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(2.0);
        return pixmap;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    if (!pixmap.isNull() && QFileInfo(path).completeBaseName().endsWith(QLatin1String("@2x"))) {
        pixmap.setDevicePixelRatio(2.0);
    }
    return pixmap;
}

// The picture at `path` drawn at `size` (its own size in points when empty),
// one pixel a point, and cut to `cut` when that is not empty; kept in the
// render cache by file, size and cut.
QPixmap render(const QString& path, const QSize& size, const QRect& cut)
{
    QString key = QStringLiteral("%1|%2x%3").arg(path).arg(size.width()).arg(size.height());
    if (!cut.isEmpty()) {
        key += QStringLiteral("|%1,%2,%3x%4").arg(cut.x()).arg(cut.y()).arg(cut.width()).arg(cut.height());
    }
    if (const QPixmap* hit = renderCache().object(key)) {
        return *hit;
    }
    QPixmap picture;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            return {};
        }
        const QSize target = size.isEmpty() ? renderer.defaultSize() : size;
        QImage image(target, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
        painter.end();
        // The cut is taken from the whole render, so its pixels are the
        // whole picture's; only the cut is kept.
        picture = QPixmap::fromImage(cut.isEmpty() ? std::move(image) : image.copy(cut));
    } else {
        const QPixmap source = load(path);
        if (source.isNull()) {
            return {};
        }
        const QSize target = size.isEmpty() ? Image::pointSize(source) : size;
        if (source.size() == target && source.devicePixelRatio() == 1.0) {
            picture = source;
        } else {
            picture = source.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            picture.setDevicePixelRatio(1.0);
        }
        if (!cut.isEmpty()) {
            picture = picture.copy(cut);
        }
    }
    const qint64 kib = qint64(picture.width()) * picture.height() * 4 / 1024;
    renderCache().insert(key, new QPixmap(picture), int(qBound<qint64>(1, kib, renderCache().maxCost())));
    return picture;
}

}  // namespace

QString Image::pathForName(const QString& name)
{
    if (name.isEmpty()) {
        return {};
    }
    // Resource names never climb out of the bundle folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.'))) {
        return {};
    }
    // A shop brands its kiosk with pictures of its own in the configuration
    // folder: one named like a bundle picture ("logo.svg", "logo.png")
    // is shown in its place.
    const QDir shop(InstallLayout::configurationDirectory());
    const auto find = [&shop](const QString& fileName) {
        const QFileInfo own(shop.filePath(fileName));
        return own.isFile() ? own.absoluteFilePath() : Bundle::pathForResource(fileName, QString());
    };
    if (!QFileInfo(name).suffix().isEmpty()) {
        const QString path = find(name);
        if (!path.isNull()) {
            return path;
        }
    }
    for (const char* type : {"png", "svg", "jpg", "jpeg"}) {
        const QString path = find(name + QLatin1Char('.') + QString::fromLatin1(type));
        if (!path.isNull()) {
            return path;
        }
        if (qstrcmp(type, "png") == 0) {
            const QString retina = find(name + QStringLiteral("@2x.png"));
            if (!retina.isNull()) {
                return retina;
            }
        }
    }
    return {};
}

QPixmap Image::named(const QString& name)
{
    auto& pictures = cache();
    const auto found = pictures.constFind(name);
    if (found != pictures.constEnd()) {
        return *found;
    }
    const QPixmap pixmap = load(pathForName(name));
    if (!pixmap.isNull()) {
        pictures.insert(name, pixmap);
    }
    return pixmap;
}

QPixmap Image::fromFile(const QString& path)
{
    return load(path);
}

QSize Image::pointSize(const QPixmap& pixmap)
{
    return (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
}

const char* const Image::kNameProperty = "imageName";

QPixmap Image::rendered(const QString& name, const QSize& size)
{
    const QString path = pathForName(name);
    return path.isEmpty() ? QPixmap() : render(path, size, QRect());
}

QPixmap Image::covering(const QString& name, const QSize& size)
{
    const QSize natural = naturalSize(name);
    if (natural.isEmpty() || size.isEmpty()) {
        return {};
    }
    const QSize cover = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    const QRect cut(QPoint((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2), size);
    return render(pathForName(name), cover, cut);
}

QSize Image::naturalSize(const QString& name)
{
    // Read from the file's header where it tells the size, so asking for a
    // size decodes no picture and fills no render cache; kept by file, as
    // the renders are, since buttons ask on every paint.
    const QString path = pathForName(name);
    if (path.isEmpty()) {
        return {};
    }
    auto& sizes = sizeCache();
    if (const auto found = sizes.constFind(path); found != sizes.constEnd()) {
        return *found;
    }
    QSize size;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        const QSvgRenderer renderer(path);
        size = renderer.isValid() ? renderer.defaultSize() : QSize();
    } else {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        size = reader.size();
        if (!size.isValid()) {
            const QPixmap picture = rendered(name);
            size = picture.isNull() ? QSize() : picture.size();
        } else {
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
                size.transpose();
            }
            if (QFileInfo(path).completeBaseName().endsWith(QLatin1String("@2x"))) {
                size = (QSizeF(size) / 2.0).toSize();
            }
        }
    }
    sizes.insert(path, size);
    return size;
}

void Image::show(QLabel* label, const QString& name, const QSize& size)
{
    label->setProperty(kNameProperty, name);
    label->setPixmap(rendered(name, size));
}

void Image::show(QAbstractButton* button, const QString& name, const QSize& size)
{
    button->setProperty(kNameProperty, name);
    const QPixmap picture = rendered(name, size);
    button->setIcon(QIcon(picture));
    button->setIconSize(size.isEmpty() ? picture.size() : size);
}

QString Image::nameOf(const QWidget* widget)
{
    return widget->property(kNameProperty).toString();
}

void Image::clearCache()
{
    cache().clear();
    renderCache().clear();
    sizeCache().clear();
}

}  // namespace kivo
