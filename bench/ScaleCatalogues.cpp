/*
 * Keeps one sample catalogue per fragrance count, generated on the first request and returned from
 * disk after that. The count in the file name is the only key, so a kept file is returned as it
 * stands, even after the generator has changed.
 */
#include "bench/ScaleCatalogues.h"

#include "tools/catalogue/sample/SampleCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kivo::bench {

QString scaleCatalogueFolder()
{
    // applicationDirPath needs a QCoreApplication, so callers construct one first.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../scale-catalogues"));
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString scaleCatalogue(int fragrances)
{
    const QString path = QDir(scaleCatalogueFolder()).filePath(QStringLiteral("sample_%1.sqlite").arg(fragrances));
    if (QFileInfo::exists(path)) {
        return path;
    }
    std::printf("making the sample catalogue of %d fragrances ...\n", fragrances);
    std::fflush(stdout);
    // Made under another name first, so an interrupted run leaves no half-made catalogue.
    const QString making = path + QStringLiteral(".making");
    // Clears what an interrupted run left, so the generator starts without an old file under this
    // name.
    QFile::remove(making);
    sample::SampleOptions options;
    options.fragrances = fragrances;
    const QString error = sample::writeSampleCatalogue(making, options);
    if (!error.isEmpty() || !QFile::rename(making, path)) {
        std::fprintf(stderr, "the sample catalogue of %d fragrances could not be made: %s\n", fragrances,
                     qUtf8Printable(error));
        QFile::remove(making);
        return {};
    }
    return path;
}

}  // namespace kivo::bench
