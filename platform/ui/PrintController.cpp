#include "platform/ui/PrintController.h"

#include "platform/core/Documents.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace kivo {

QStringList PrintController::availablePrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString PrintController::preferredPrinter(const QString& configured)
{
    if (!configured.trimmed().isEmpty()) {
        return configured.trimmed();
    }
    return QPrinterInfo::defaultPrinterName();
}

bool PrintController::isPdfTarget(const QString& printer)
{
    return printer.trimmed().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QString PrintController::pdfPath(const QString& printer)
{
    const QString name = printer.trimmed();
    return QFileInfo(name).isAbsolute() ? name : QDir(Documents::path()).filePath(name);
}

PrintResult PrintController::print(const QImage& picture, const PrintJob& job)
{
    if (picture.isNull()) {
        return {false, QStringLiteral("there is no picture to print")};
    }
    const int copies = std::clamp(job.copies, 1, 99);
    const QString target = preferredPrinter(job.printer);
    QPrinter printer(QPrinter::HighResolution);
    if (isPdfTarget(target)) {
        const QString path = pdfPath(target);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            return {false, QStringLiteral("the folder of %1 cannot be made").arg(QFileInfo(path).fileName())};
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    } else {
        if (target.isEmpty()) {
            return {false, QStringLiteral("no printer is set up on this device")};
        }
        const QPrinterInfo info = QPrinterInfo::printerInfo(target);
        if (info.isNull()) {
            return {false, QStringLiteral("the printer %1 is not available").arg(target)};
        }
        printer.setPrinterName(target);
    }
    printer.setDocName(job.jobName);
    printer.setCreator(QStringLiteral("kivo"));
    printer.setColorMode(QPrinter::Color);
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Where the printer makes copies itself, it is asked to; a PDF gets one
    // page per copy.
    int pages = copies;
    if (printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        pages = 1;
    }

    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer)) {
        return {false, QStringLiteral("the print job %1 could not be started").arg(job.jobName)};
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = painter.viewport();
    const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect placed(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        if (page > 0) {
            ok = printer.newPage();
        }
        painter.drawImage(placed, picture);
    }
    ok = painter.end() && ok;
    if (!ok || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        return {false, QStringLiteral("the print job %1 failed").arg(job.jobName)};
    }
    return {true, QStringLiteral("the print job %1 went to %2").arg(job.jobName, target)};
}

}  // namespace kivo
