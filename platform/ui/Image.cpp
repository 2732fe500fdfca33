#include "platform/ui/Image.h"

#include "platform/core/Bundle.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace kivo {
namespace {

QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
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
    if (!QFileInfo(name).suffix().isEmpty()) {
        const QString path = Bundle::pathForResource(name, QString());
        if (!path.isNull()) {
            return path;
        }
    }
    for (const char* type : {"png", "svg", "jpg", "jpeg"}) {
        const QString path = Bundle::pathForResource(name, QString::fromLatin1(type));
        if (!path.isNull()) {
            return path;
        }
        if (qstrcmp(type, "png") == 0) {
            const QString retina = Bundle::pathForResource(name + QStringLiteral("@2x"), QStringLiteral("png"));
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

void Image::clearCache()
{
    cache().clear();
}

}  // namespace kivo
