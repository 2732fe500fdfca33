/*
 * Lets the user pick a printer and a number of copies, then prints one picture and reports the
 * outcome. The constructor fills the printer list and lays out the controls; the buttons change
 * copies_ through setCopies(), and print() reads the current choices when it runs. The panel does
 * not close itself: it emits printed() or cancelled() and leaves the rest to whoever listens.
 */
#include "presentation/PrintPanel.h"

#include "platform/core/Bundle.h"
#include "platform/core/Logging.h"
#include "platform/ui/Announcement.h"
#include "platform/ui/TextScale.h"
#include "util/Fonts.h"

#include <QFontMetrics>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kInset = 20;
constexpr int kMaxCopies = 10;

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key));
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& title, const QRect& frame, bool primary)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFont(Fonts::avenirMedium(16));
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(frame);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #0d0d0f; color: white; border: none; "
                                                   "border-radius: 6px; } QPushButton:disabled { background: #9a968f; }")
                                  : QStringLiteral("QPushButton { background: white; color: #0d0d0f; border: 1px solid "
                                                   "#0d0d0f; border-radius: 6px; }"));
    return button;
}

}  // namespace

// Keeps the system's order behind the preferred name and drops repeats. A preferred " Front " with
// the system's Back, Front, Back gives Front, Back. Names are compared exactly, case included, and
// only the preferred one is trimmed. A blank preferred name is left out, so the result can be
// empty.
QStringList PrintPanel::printerChoices(const QString& preferred, const QStringList& system)
{
    QStringList choices;
    if (!preferred.trimmed().isEmpty()) {
        choices << preferred.trimmed();
    }
    for (const QString& name : system) {
        if (!choices.contains(name)) {
            choices << name;
        }
    }
    return choices;
}

PrintPanel::PrintPanel(QImage picture, QString jobName, const QString& configuredPrinter, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), jobName_(std::move(jobName))
{
    setObjectName(QStringLiteral("printPanel"));
    resize(kSize);
    const int width = kSize.width() - 2 * kInset;

    auto* title = new QLabel(text("print.title"), this);
    title->setFont(Fonts::avenirBlack(16));
    title->setGeometry(kInset, 14, width, 24);

    auto* printerCaption = new QLabel(text("print.printer"), this);
    printerCaption->setFont(Fonts::helveticaNeueLight(14));
    auto* copiesCaption = new QLabel(text("print.copies"), this);
    copiesCaption->setFont(Fonts::helveticaNeueLight(14));
    // The captions' column as wide as the wider of them needs (large text),
    // 90 points at least.
    const QFontMetrics captionMetrics(printerCaption->font());
    // One font measurement serves both captions, since both use the same font and size. Text of 80
    // points needs 86 and leaves the 90; text of 100 widens the column to 106.
    const int caption = std::max({90, captionMetrics.horizontalAdvance(printerCaption->text()) + 6,
                                  captionMetrics.horizontalAdvance(copiesCaption->text()) + 6});
    printerCaption->setGeometry(kInset, 50, caption, 36);
    printerList_ = new QComboBox(this);
    printerList_->setObjectName(QStringLiteral("printPrinterList"));
    printerList_->setAccessibleName(printerCaption->text());
    printerList_->setFont(Fonts::helveticaNeue(15));
    printerList_->setGeometry(kInset + caption, 50, width - caption, 36);
    // The configured printer, else the print server's default, stands first
    // and is chosen.
    printerList_->addItems(printerChoices(
        PrintController::preferredPrinter(configuredPrinter),
        PrintController::availablePrinters()));

    copiesCaption->setGeometry(kInset, 98, caption, 40);
    auto* fewer = makeButton(this, QStringLiteral("printFewerButton"), QStringLiteral("\u2212"),
                             QRect(kInset + caption, 98, 44, 40), false);
    copiesLabel_ = new QLabel(this);
    copiesLabel_->setObjectName(QStringLiteral("printCopiesLabel"));
    copiesLabel_->setAlignment(Qt::AlignCenter);
    copiesLabel_->setFont(Fonts::helveticaNeue(18));
    // The row is 44 for the minus button, 50 for the number and 44 for the plus button, with gaps
    // of 6: offsets 0, 50 and 106.
    copiesLabel_->setGeometry(kInset + caption + 50, 98, 50, 40);
    auto* more = makeButton(this, QStringLiteral("printMoreButton"), QStringLiteral("+"),
                            QRect(kInset + caption + 106, 98, 44, 40), false);
    // The handlers may ask for a value out of range, as setCopies() brings it back.
    connect(fewer, &QPushButton::clicked, this, [this] { setCopies(copies_ - 1); });
    connect(more, &QPushButton::clicked, this, [this] { setCopies(copies_ + 1); });
    // Writes the first number into copiesLabel_, so the label must exist by now.
    setCopies(1);

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("printStatusLabel"));
    statusLabel_->setFont(Fonts::helveticaNeue(13));
    statusLabel_->setWordWrap(true);
    // Two lines of the status, as high as their font needs.
    const int statusHeight = TextScale::linesHeight(statusLabel_, 2, 36);
    statusLabel_->setGeometry(kInset, 146, width, statusHeight);
    QPalette palette = statusLabel_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0x1e, 0x1e));
    statusLabel_->setPalette(palette);

    // Of the 300 points between the insets, 12 go to the gap and 144 to each button.
    const int buttonWidth = (width - 12) / 2;
    // The buttons hang below the status text and move down as it grows. At a status height of 36
    // they start at 190 and end at 234, within the panel's 250.
    cancelButton_ = makeButton(this, QStringLiteral("printCancelButton"), text("print.cancel"),
                               QRect(kInset, 154 + statusHeight, buttonWidth, 44), false);
    confirmButton_ = makeButton(this, QStringLiteral("printConfirmButton"), text("print.print"),
                                QRect(kInset + buttonWidth + 12, 154 + statusHeight, buttonWidth, 44), true);
    // This happens when there is neither a preferred printer nor one from the system. The reason
    // stays on the status line and Cancel still works.
    if (printerList_->count() == 0) {
        statusLabel_->setText(text("print.no_printer"));
        confirmButton_->setEnabled(false);
    }
    connect(confirmButton_, &QPushButton::clicked, this, &PrintPanel::print);
    connect(cancelButton_, &QPushButton::clicked, this, &PrintPanel::cancelled);
}

PrintPanel::~PrintPanel() = default;

QString PrintPanel::selectedPrinter() const
{
    return printerList_->currentText();
}

// Limits the count to 1 to 10, then shows the stored value: asking for 0 gives 1, and 11 gives 10.
void PrintPanel::setCopies(int copies)
{
    copies_ = std::clamp(copies, 1, kMaxCopies);
    copiesLabel_->setText(QString::number(copies_));
}

// Waits for the result of the print call. On failure it returns without emitting printed(), so the
// chosen printer and copies stay in place for another try.
void PrintPanel::print()
{
    const PrintResult result = PrintController::print(picture_, {selectedPrinter(), copies_, jobName_});
    if (!result.printed) {
        qCWarning(lcUi, "Print failed: %s", qUtf8Printable(result.description));
        statusLabel_->setText(text("print.failed"));
        Announcement::send(statusLabel_, statusLabel_->text());
        return;
    }
    qCInfo(lcUi, "Printed: %s", qUtf8Printable(result.description));
    emit printed();
}

}  // namespace kivo
