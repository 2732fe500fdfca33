/*
 * Turns a picture into a PDF and sends it to a print queue or leaves it as a file, depending on
 * whether the target name ends in ".pdf". print() checks the picture, picks the target and hands
 * over to printToQueue() or writes the file itself; both ways draw with writePdf(). Failures come
 * back as a PrintResult with a readable reason. The two ways treat copies differently: a queue
 * gets one page and a copy count, a file gets one page per copy.
 */
#include "platform/ui/PrintController.h"

#include "platform/core/Documents.h"
#include "platform/ui/PrintQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>

namespace kivo {

QStringList PrintController::availablePrinters()
{
    return PrintQueue::names();
}

// A configured name of nothing but spaces counts as not set. The result is trimmed, so callers can
// compare and show it directly.
QString PrintController::preferredPrinter(const QString& configured)
{
    if (!configured.trimmed().isEmpty()) {
        return configured.trimmed();
    }
    return PrintQueue::defaultDestination();
}

QString PrintController::describeTarget(const QString& configured)
{
    const QString target = preferredPrinter(configured);
    if (target.isEmpty()) {
        return QStringLiteral("none set up");
    }
    if (isPdfTarget(target)) {
        return QStringLiteral("PDF file %1").arg(QFileInfo(target).fileName());
    }
    return QStringLiteral("%1: %2").arg(target, PrintQueue::stateOf(target).describe());
}

// Goes by the ending alone: "Card.PDF " is a file target, and a queue whose name ended in ".pdf"
// would be taken for one too.
bool PrintController::isPdfTarget(const QString& printer)
{
    return printer.trimmed().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QString PrintController::pdfPath(const QString& printer)
{
    const QString name = printer.trimmed();
    return QFileInfo(name).isAbsolute() ? name : QDir(Documents::path()).filePath(name);
}

namespace {

// Draws the picture on `pages` pages of a PDF at `path`, turned to its
// orientation and scaled to fill the printable area without distortion.
bool writePdf(const QImage& picture, const QString& path, const QString& title, int pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("kivo"));
    printer.setColorMode(QPrinter::Color);
    // A square picture counts as portrait.
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer)) {
        return false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = painter.viewport();
    // Fits the picture in and centres it. A 1000 by 2000 picture on an area of 4800 by 6400 is
    // scaled by 3.2 to 3200 by 6400, leaving 800 free on the left and on the right.
    const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect placed(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        // The printer starts with a page open, so three pages need two newPage() calls; one more
        // would add a blank sheet.
        if (page > 0) {
            ok = printer.newPage();
        }
        painter.drawImage(placed, picture);
    }
    // end() stands first so that it runs even after a failed newPage(), and the printer state is
    // read after the output has been finished.
    return painter.end() && ok && printer.printerState() != QPrinter::Error &&
           printer.printerState() != QPrinter::Aborted;
}

PrintResult printToQueue(const QImage& picture, const QString& queue, int copies, const QString& jobName)
{
    const PrintQueueState before = PrintQueue::stateOf(queue);
    if (before.status == PrintQueueState::Status::Missing) {
        return {false, QStringLiteral("the printer %1 is not available").arg(queue)};
    }
    if (!before.canPrint()) {
        // A job left in a stopped queue would come out whenever staff start
        // it again, long after the customer was told it did not print.
        return {false, QStringLiteral("the printer %1 is %2").arg(queue, before.describe())};
    }
    // The folder and its PDF vanish when this function returns. That is soon enough, as CUPS sends
    // the file's contents to the server during submit().
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("page.pdf"));
    if (!scratch.isValid() || !writePdf(picture, path, jobName, 1)) {
        return {false, QStringLiteral("the print job %1 could not be drawn").arg(jobName)};
    }
    QString refusal;
    const int job = PrintQueue::submit(queue, path, jobName, copies, &refusal);
    if (job == 0) {
        return {false, QStringLiteral("the printer %1 refused the print job %2: %3 (the printer is %4)")
                           .arg(queue, jobName, refusal, PrintQueue::stateOf(queue).describe())};
    }
    // Both states are a single look right after submitting. A job whose state cannot be read is
    // not taken as blocked, so it is reported as printed unless the queue has stopped.
    const PrintJobState state = PrintQueue::jobState(job);
    const PrintQueueState after = PrintQueue::stateOf(queue);
    if (state.isBlocked() || after.status == PrintQueueState::Status::Stopped) {
        // Without this the job would stay queued and could print later, although the caller is
        // told it did not. The result of the cancelling is not checked.
        PrintQueue::cancel(queue, job);
        return {false, QStringLiteral("the print job %1 (%2-%3) did not print: the job is %4, the printer is %5")
                           .arg(jobName, queue)
                           .arg(job)
                           .arg(state.describe(), after.describe())};
    }
    // Uses the shortened name, so that the log line matches the name the queue was given.
    return {true, QStringLiteral("the print job %1 went to %2 as job %3 (%4)")
                      .arg(PrintQueue::fitJobName(jobName), queue)
                      .arg(job)
                      .arg(state.describe())};
}

}  // namespace

PrintResult PrintController::print(const QImage& picture, const PrintJob& job)
{
    if (picture.isNull()) {
        return {false, QStringLiteral("there is no picture to print")};
    }
    // Out-of-range counts are corrected, not refused: 0 prints one copy, 150 prints 99.
    const int copies = std::clamp(job.copies, 1, 99);
    const QString target = preferredPrinter(job.printer);
    if (!isPdfTarget(target)) {
        if (target.isEmpty()) {
            return {false, QStringLiteral("no printer is set up on this device")};
        }
        return printToQueue(picture, target, copies, job.jobName);
    }
    const QString path = pdfPath(target);
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return {false, QStringLiteral("the folder of %1 cannot be made").arg(QFileInfo(path).fileName())};
    }
    // A PDF gets one page per copy.
    if (!writePdf(picture, path, job.jobName, copies)) {
        return {false, QStringLiteral("the print job %1 failed").arg(job.jobName)};
    }
    return {true, QStringLiteral("the print job %1 went to %2").arg(job.jobName, target)};
}

}  // namespace kivo
