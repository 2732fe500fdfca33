// kivo-sample-art: the build-time picture tool of the demo data.
//   kivo-sample-art product-pictures CATALOGUE OUTDIR [--count N]
//       writes the built-in product pictures (ids 1 to N) under the names
//       that the catalogue's image columns give them
//   kivo-sample-art render SOURCE.svg OUT.png|OUT.jpg
//       renders an SVG at its own size into a PNG or JPEG
//   kivo-sample-art contact-sheet BUNDLE OUT.png
//       lays every picture of the bundle out on one sheet, with its name

#include "tools/catalogue/sample/ProductPicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// Returns the status for a wrong call, so that callers can print the text and leave with a single
// return statement.
int usage()
{
    std::fputs("usage: kivo-sample-art product-pictures CATALOGUE OUTDIR [--count N]\n"
               "       kivo-sample-art render SOURCE.svg OUT.png|OUT.jpg\n"
               "       kivo-sample-art contact-sheet BUNDLE OUT.png\n",
               stderr);
    return 2;
}

// Writes `bytes` to `path` only when they differ from what is there, so that
// a rebuild does not touch pictures that did not change.
bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    // A missing file simply fails to open, which leads on to the write below.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
        return true;
    }
    // The read handle is released first, because some platforms refuse to replace a file that is
    // still open.
    existing.close();
    // QSaveFile collects the data in a temporary file and replaces the target only on commit. When
    // the open or the write fails, commit is not reached and the old picture stays as it was.
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

int productPictures(const QStringList& args)
{
    // The option is accepted only as the third argument, after both paths, and only with a value.
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--count"))) {
        return usage();
    }
    const int count = args.size() == 4 ? args[3].toInt() : kivo::sample::kBuiltInPictureCount;
    if (!QDir().mkpath(args[1])) {
        std::fprintf(stderr, "kivo-sample-art: cannot create %s\n", qUtf8Printable(args[1]));
        return 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(args[0]).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "kivo-sample-art: cannot open %s\n", qUtf8Printable(args[0]));
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // a null handle does nothing.
        sqlite3_close(db);
        return 1;
    }
    sqlite3_stmt* st = nullptr;
    int written = 0;
    bool ok = sqlite3_prepare_v2(db,
                                 "select id, family_id, gender_id, medium_image, large_image from fragrance "
                                 "where id <= ? order by id",
                                 -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int(st, 1, count);
    }
    // ok guards both the prepare and the writes: a failed prepare skips the loop, and a failed
    // picture ends it before the next row.
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        kivo::sample::BottleLook look;
        look.fragranceId = sqlite3_column_int64(st, 0);
        look.familyId = sqlite3_column_int(st, 1);
        look.genderId = sqlite3_column_int(st, 2);
        // The numbers are positions in the select list above, counted from 0, so a change to that
        // list has to be matched here.
        const struct {
            int column;
            kivo::sample::PictureSize size;
        } pictures[] = {{3, kivo::sample::PictureSize::Medium}, {4, kivo::sample::PictureSize::Large}};
        for (const auto& picture : pictures) {
            // SQLite owns this text and keeps it only until the next step, so it is copied into a
            // QString below. A NULL column means that there is no picture of this size to write.
            const auto* name = sqlite3_column_text(st, picture.column);
            if (name == nullptr) {
                continue;
            }
            // A catalogue file name never leads out of the output folder.
            const QString fileName = QFileInfo(QString::fromUtf8(reinterpret_cast<const char*>(name))).fileName();
            const QByteArray jpeg = kivo::sample::bottleJpeg(look, picture.size);
            if (fileName.isEmpty() || jpeg.isEmpty() || !writeIfChanged(QDir(args[1]).filePath(fileName), jpeg)) {
                std::fprintf(stderr, "kivo-sample-art: cannot write picture %s\n", qUtf8Printable(fileName));
                // The break leaves only the loop over the two sizes; clearing ok is what stops the
                // loop over the rows and makes the exit status 1.
                ok = false;
                break;
            }
            ++written;
        }
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!ok) {
        return 1;
    }
    std::printf("%d product pictures in %s\n", written, qUtf8Printable(args[1]));
    return 0;
}

// Gives a null image for a file that is not a valid SVG, which callers test with isNull(). Without
// a size argument the size is empty, and the SVG's own default size is used.
QImage renderSvg(const QString& path, QSize size = {})
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    if (size.isEmpty()) {
        size = renderer.defaultSize();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

int render(const QStringList& args)
{
    if (args.size() != 2) {
        return usage();
    }
    QImage image = renderSvg(args[0]);
    if (image.isNull()) {
        std::fprintf(stderr, "kivo-sample-art: %s is not a picture\n", qUtf8Printable(args[0]));
        return 1;
    }
    // Only the ending .jpg, in either letter case, selects JPEG; other names are encoded as PNG.
    const bool jpeg = args[1].endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    if (jpeg) {
        // JPEG has no transparency: flatten onto white.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The temporary painter ends with this statement, so the image is no longer being painted
        // on when it is assigned below.
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picture is encoded in memory first, so that writeIfChanged can compare it with the
        // file on disk. A quality of -1 leaves the choice to the encoder.
        if (!image.save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? 90 : -1)) {
            std::fprintf(stderr, "kivo-sample-art: cannot encode %s\n", qUtf8Printable(args[1]));
            return 1;
        }
    }
    if (!writeIfChanged(args[1], bytes)) {
        std::fprintf(stderr, "kivo-sample-art: cannot write %s\n", qUtf8Printable(args[1]));
        return 1;
    }
    return 0;
}

int contactSheet(const QStringList& args)
{
    if (args.size() != 2) {
        return usage();
    }
    const QDir bundle(args[0]);
    QStringList names = bundle.entryList({QStringLiteral("*.svg"), QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                         QDir::Files, QDir::Name);
    // A few product pictures show what the bottle renders look like.
    const QDir products(bundle.filePath(QStringLiteral("fragrance images")));
    const QStringList bottles = products.entryList({QStringLiteral("*_lg.jpg")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i < std::min<qsizetype>(8, bottles.size()); ++i) {
        names.append(QStringLiteral("fragrance images/") + bottles[i]);
    }
    const int cell = 120, label = 16, columns = 10;
    // Rounds up so that a partly filled last row gets its space: 23 pictures give (23 + 9) / 10 =
    // 3 rows.
    const int rows = static_cast<int>((names.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * (cell + label), QImage::Format_RGB32);
    sheet.fill(QColor(0x2a, 0x2a, 0x2c));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("Lato"));
    font.setPixelSize(9);
    p.setFont(font);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString path = bundle.filePath(names[i]);
        // A picture that cannot be read gives a null image; its cell then shows only the checker
        // and a caption ending in 0x0.
        QImage image = path.endsWith(QLatin1String(".svg")) ? renderSvg(path) : QImage(path);
        // Cells fill row by row: picture 23 lands in column 3 of row 2, at x = 360 and y = 2 * 136
        // = 272.
        const int x = static_cast<int>(i % columns) * cell;
        const int y = static_cast<int>(i / columns) * (cell + label);
        // A checker of two greys shows where a picture is transparent.
        for (int cy = 0; cy < cell; cy += 10) {
            for (int cx = 0; cx < cell; cx += 10) {
                p.fillRect(x + cx, y + cy, 10, 10, ((cx + cy) / 10) % 2 ? QColor(0x55, 0x55, 0x58) : QColor(0x44, 0x44, 0x47));
            }
        }
        if (!image.isNull()) {
            // Fits the picture into 112 x 112, which leaves a margin of at least 4 pixels. A
            // picture of 480 x 640 becomes 84 x 112 and is drawn 18 pixels from the left and 4
            // from the top of its cell.
            const QSize fitted = image.size().scaled(cell - 8, cell - 8, Qt::KeepAspectRatio);
            const QImage scaled = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(x + (cell - fitted.width()) / 2, y + (cell - fitted.height()) / 2, scaled);
        }
        p.setPen(Qt::white);
        // The caption gives the size before scaling, as image itself is left unscaled.
        const QString caption = QFileInfo(names[i]).fileName() + QStringLiteral("  ") +
                                QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        // Cutting in the middle keeps both the start of the name and the size at the end readable.
        p.drawText(QRect(x + 2, y + cell, cell - 4, label), Qt::AlignCenter,
                   p.fontMetrics().elidedText(caption, Qt::ElideMiddle, cell - 4));
    }
    // Painting has to be finished before the sheet is saved.
    p.end();
    if (!sheet.save(args[1], "PNG")) {
        std::fprintf(stderr, "kivo-sample-art: cannot write %s\n", qUtf8Printable(args[1]));
        return 1;
    }
    std::printf("%lld pictures on %s\n", static_cast<long long>(names.size()), qUtf8Printable(args[1]));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The tool runs at build time without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // This has to come before the application object, which picks its platform plugin when it
        // is constructed. A value already set by the caller is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QStringList args = QGuiApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        return usage();
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("product-pictures")) {
        return productPictures(args);
    }
    if (command == QLatin1String("render")) {
        return render(args);
    }
    if (command == QLatin1String("contact-sheet")) {
        return contactSheet(args);
    }
    return usage();
}
