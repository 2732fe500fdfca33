/*
 * Runs poppler's command-line tools on a PDF and turns a failed start, a timeout or a non-zero
 * exit into 0 or a null image.
 */
#include "tests/platform/ui/PrintedPage.h"

#include <QProcess>
#include <QStringList>

namespace kivo::test {

int pictureResolution(const QString& pdf)
{
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!images.waitForFinished(30000) || images.exitCode() != 0) {
        return 0;
    }
    // Two heading lines, then one line a picture; x-ppi is the 13th column.
    const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Collapsing the padding makes each column one field; a missing or non-numeric one gives 0.
    return rows.size() < 3 ? 0 : rows.at(2).simplified().split(u' ').value(12).toInt();
}

QImage rasterise(const QString& pdf, int dotsPerInch, const QString& scratch)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dotsPerInch),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, scratch});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        return {};
    }
    // The tool adds ".png" to the scratch name itself, and -singlefile keeps a page number out of
    // it.
    return QImage(scratch + QStringLiteral(".png"));
}

}  // namespace kivo::test
