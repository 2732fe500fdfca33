#pragma once

#include "platform/ui/PrintController.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kivo {

// The print panel's content, in the kiosk's style: the printer (the
// configuration's `printer`, else the print server's default destination,
// first, then the system's other printers), the number
// of copies, Print and Cancel. Print prints the picture it was given under
// the job name; a job that cannot be printed keeps the panel open with a
// message and is logged.
//
// Views: "printPrinterList", "printCopiesLabel", "printFewerButton",
// "printMoreButton", "printStatusLabel", "printConfirmButton",
// "printCancelButton".
//
// Ownership: the popover that shows it owns it.
class PrintPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{340, 250};

    PrintPanel(QImage picture, QString jobName, const QString& configuredPrinter, QWidget* parent = nullptr);
    ~PrintPanel() override;

    QString jobName() const { return jobName_; }
    int copies() const { return copies_; }
    QString selectedPrinter() const;
    void setCopies(int copies);

    void print();

    QPushButton* confirmButton() const { return confirmButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // The printers offered: `preferred` (the configured printer, else the
    // print server's default) first when set, then the system's others.
    static QStringList printerChoices(const QString& preferred, const QStringList& system);

signals:
    // The job went to the printer.
    void printed();
    void cancelled();

private:
    QImage picture_;
    QString jobName_;
    int copies_ = 1;
    QPointer<QComboBox> printerList_;
    QPointer<QLabel> copiesLabel_;
    QPointer<QLabel> statusLabel_;
    QPointer<QPushButton> confirmButton_;
    QPointer<QPushButton> cancelButton_;
};

}  // namespace kivo
