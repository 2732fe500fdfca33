#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace kivo {

// One print job: where, how many, under what name.
struct PrintJob {
    // A system printer's name, or a file name ending ".pdf" (any case) that
    // receives the page as a PDF; a relative file name is taken in the
    // documents folder. Empty: the system's default printer.
    QString printer;
    int copies = 1;
    QString jobName;  // also the PDF's title
};

struct PrintResult {
    bool printed = false;
    QString description;  // a plain English line for the log
};

// Prints a picture as a photo page: drawn as a PDF page (in colour, turned to
// the picture's orientation and scaled to fill the printable area without
// distortion) that goes to a CUPS queue or to a PDF file. A queue is asked
// for its state first (a stopped queue, or one not accepting jobs, gets no
// job) and for the job's state after submitting; a job that is held or
// stopped is cancelled and reported as not printed, so that "printed" means
// the page is on its way out of the printer.
// Everything runs on the calling thread (the main thread).
class PrintController {
public:
    // The names of the system's printers; empty when there are none.
    static QStringList availablePrinters();
    // The printer to offer first: `configured` (the `printer` key) when it is
    // set, else the print server's default destination; empty when there is
    // none.
    static QString preferredPrinter(const QString& configured);
    static bool isPdfTarget(const QString& printer);
    // For staff: the printer the kiosk uses and its state ("Zeta: stopped
    // (paper jam)", "PDF file fragrance-print.pdf", "none set up").
    static QString describeTarget(const QString& configured);
    // The file a ".pdf" target writes.
    static QString pdfPath(const QString& printer);

    static PrintResult print(const QImage& picture, const PrintJob& job);
};

}  // namespace kivo
