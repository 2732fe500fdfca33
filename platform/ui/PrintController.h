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

// Prints a picture as a photo page over Qt's print support (CUPS on Linux):
// in colour, at the printer's high resolution, turned to the picture's
// orientation and scaled to fill the printable area without distortion.
// Everything runs on the calling thread (the main thread).
class PrintController {
public:
    // The names of the system's printers; empty when there are none.
    static QStringList availablePrinters();
    // The printer to offer first: `configured` (the `printer` key) when it is
    // set, else the system's default printer; empty when there is none.
    static QString preferredPrinter(const QString& configured);
    static bool isPdfTarget(const QString& printer);
    // The file a ".pdf" target writes.
    static QString pdfPath(const QString& printer);

    static PrintResult print(const QImage& picture, const PrintJob& job);
};

}  // namespace kivo
