/*
 * Drives a modal e-mail form laid over a host widget, from typing one recipient to showing what
 * became of the message. The constructor builds and connects the views; present() then shows the
 * layer and gives the field the keyboard. send() copies the draft, fills in the addresses and
 * hands the copy to the sender, whose answer comes back through showResult(). state_ ties these
 * steps together: it blocks a second send while one is running or done, and decides whether typing
 * may clear the status line. Cancel, Done and Escape all end in finish().
 */
#include "presentation/MailComposerPanel.h"

#include "platform/core/Bundle.h"
#include "platform/core/Logging.h"
#include "platform/core/MailAddress.h"
#include "platform/ui/Announcement.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextScale.h"
#include "util/Fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// The panel stands 16 points below the top of the screen, and higher where
// the docked keyboard would cover it: its bottom stays kKeyboardGap above the
// keyboard's top. It is short enough to stand above the tallest keyboard (six
// rows, with the accent row of French, Dutch and German) under the bar.
constexpr QRect kPanel(212, 16, 600, 304);
constexpr int kKeyboardGap = 10;
constexpr int kInset = 24;
constexpr int kCaptionWidth = 90;

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key));
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& title, bool primary)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFont(Fonts::avenirMedium(17));
    // Without a focus policy the button does not take the focus from the recipient field when it
    // is tapped.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #0d0d0f; color: white; border: none; "
                                                   "border-radius: 6px; } QPushButton:disabled { background: #9a968f; }"
                                                   "QPushButton:pressed { background: #3a3a3e; }")
                                  : QStringLiteral("QPushButton { background: white; color: #0d0d0f; border: 1px solid "
                                                   "#0d0d0f; border-radius: 6px; } QPushButton:pressed { background: "
                                                   "#e9e3da; }"));
    return button;
}

// The caption of a line of the panel, at its left inset; what it names stands
// beside it, kCaptionWidth to the right.
QLabel* makeCaption(QWidget* panel, const char* key, int top, int height)
{
    auto* caption = new QLabel(text(key), panel);
    caption->setFont(Fonts::helveticaNeueLight(15));
    caption->setGeometry(kInset, top, kCaptionWidth, TextScale::linesHeight(caption, 1, height));
    return caption;
}

// The captions' column: kCaptionWidth, or wider for captions that need it
// (large text).
int captionColumn(const QList<QLabel*>& captions)
{
    int width = kCaptionWidth;
    for (QLabel* caption : captions) {
        // Eight points of air follow the text: an advance of 100.3 gives 108.3, rounded up to 109,
        // while one of 60 leaves the column at 90.
        const qreal needed = QFontMetricsF(caption->font()).horizontalAdvance(caption->text()) + 8;
        width = std::max(width, static_cast<int>(std::ceil(needed)));
    }
    for (QLabel* caption : captions) {
        caption->resize(width, caption->height());
    }
    return width;
}

}  // namespace

MailComposerPanel::MailComposerPanel(QWidget* host, SmtpSender& sender, MailMessage draft, const QPixmap& preview,
                                     SmtpSettings settings)
    : TouchShield(QStringLiteral("mailComposerPanel"), host),
      sender_(sender),
      draft_(std::move(draft)),
      settings_(std::move(settings))
{
    setAccessibleName(text("mail.title"));
    setGeometry(host->rect());
    host->installEventFilter(this);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("mailPanelView"));
    panel->setGeometry(kPanel);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x0d, 0x0d, 0x0f));
    panel->setPalette(palette);
    panel_ = panel;

    auto* title = new QLabel(text("mail.title"), panel);
    title->setObjectName(QStringLiteral("mailTitleLabel"));
    title->setFont(Fonts::avenirBlack(17));
    title->setGeometry(kInset, 16, kPanel.width() - 2 * kInset, 26);

    QLabel* subjectCaption = makeCaption(panel, "mail.subject", 54, 24);
    QLabel* toCaption = makeCaption(panel, "mail.to", 146, 44);
    const int captions = captionColumn({subjectCaption, toCaption});
    auto* subject = new QLabel(panel);
    subject->setObjectName(QStringLiteral("mailSubjectLabel"));
    // A label left to detect the format could read a subject that looks like markup as rich text.
    subject->setTextFormat(Qt::PlainText);
    subject->setText(draft_.subject);
    subject->setFont(Fonts::helveticaNeue(15));
    // With a 90-point column the subject starts at 114 and is 312 wide, ending at 426. A wider
    // column moves the start but not the end, which stays 14 points clear of the picture at 440.
    subject->setGeometry(kInset + captions, 54, kPanel.width() - 2 * kInset - captions - 150,
                         TextScale::linesHeight(subject, 1, 24));

    auto* attachment = new ImageView(panel);
    attachment->setObjectName(QStringLiteral("mailAttachmentImage"));
    attachment->setImage(preview, QStringLiteral("fragrance.png"));
    attachment->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    attachment->setGeometry(kPanel.width() - kInset - 136, 50, 136, 86);
    attachment->setStyleSheet(QStringLiteral("border: 1px solid #d8d2c8;"));

    auto* field = new TextField(panel);
    field->setObjectName(QStringLiteral("mailRecipientField"));
    field->setKeyboardType(KeyboardType::EmailAddress);
    field->setPlaceholderText(QStringLiteral("name@example.com"));
    field->setAccessibleName(text("access.mail_recipient"));
    field->setFont(Fonts::helveticaNeue(20));
    field->setMaxLength(254);
    field->setGeometry(kInset + captions, 146, kPanel.width() - 2 * kInset - captions, 44);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9a968f; border-radius: 4px; padding: 0 8px; }"));
    recipientField_ = field;
    field->installEventFilter(this);
    // The first edit after a failure clears the message and returns to Editing. Changes while
    // Sending or Sent are ignored, so the progress or success text stays.
    connect(field, &TextField::textDidChange, this, [this] {
        if (state_ == State::Failed || state_ == State::Editing) {
            state_ = State::Editing;
            statusLabel_->clear();
        }
    });

    auto* status = new QLabel(panel);
    status->setObjectName(QStringLiteral("mailStatusLabel"));
    status->setFont(Fonts::helveticaNeue(15));
    status->setWordWrap(true);
    status->setGeometry(kInset, 196, kPanel.width() - 2 * kInset, 42);
    statusLabel_ = status;

    const int buttonWidth = 150;
    cancelButton_ = makeButton(panel, QStringLiteral("mailCancelButton"), text("mail.cancel"), false);
    cancelButton_->setGeometry(kPanel.width() - kInset - 2 * buttonWidth - 16, 246, buttonWidth, 44);
    sendButton_ = makeButton(panel, QStringLiteral("mailSendButton"), text("mail.send"), true);
    sendButton_->setGeometry(kPanel.width() - kInset - buttonWidth, 246, buttonWidth, 44);
    connect(sendButton_, &QPushButton::clicked, this, &MailComposerPanel::send);
    connect(cancelButton_, &QPushButton::clicked, this, &MailComposerPanel::cancel);

    // Only the end frame counts: the panel goes straight to its place for the keyboard at rest.
    connect(field, &TextField::keyboardFrameChanged, this, [this](const QRect&, const QRect& end) { placePanel(end); });
}

// Starts from kPanel on each call, so repeated keyboard changes do not add up. An empty frame, or
// one wholly outside the canvas, puts the panel back at its resting place.
void MailComposerPanel::placePanel(const QRect& keyboardFrame)
{
    if (!panel_ || !parentWidget()) {
        return;
    }
    QRect frame = kPanel;
    QWidget* canvas = Keyboard::hostFor(this);
    const QRect onCanvas = keyboardFrame & canvas->rect();
    // mapFrom() needs the canvas to be an ancestor of this widget; otherwise the resting place is
    // kept.
    if (!onCanvas.isEmpty() && canvas->isAncestorOf(this)) {
        const int keyboardTop = mapFrom(canvas, onCanvas.topLeft()).y();
        // Moves up no further than needed and not past the top edge. With the keyboard's top at
        // 400 the limit is 400 - 10 - 304 = 86, so 16 stands; at 322 it is 8; at 300 it would be
        // -14 and becomes 0.
        frame.moveTop(std::max(0, std::min(kPanel.top(), keyboardTop - kKeyboardGap - kPanel.height())));
    }
    panel_->setGeometry(frame);
}

MailComposerPanel::~MailComposerPanel() = default;

void MailComposerPanel::present()
{
    show();
    raise();
    recipientField_->becomeFirstResponder();
    // A keyboard that already showed for the field posts no change.
    if (Keyboard* keyboard = Keyboard::existingFor(this)) {
        placePanel(keyboard->isVisible() ? keyboard->frameInHost() : QRect());
    }
}

// Shows a localized message, red for a problem and green otherwise. The announcement reads the
// label, so the text has to be set first.
void MailComposerPanel::setStatus(const QString& key, bool problem)
{
    statusLabel_->setText(Bundle::runTimeLocalizedStringForKey(key));
    QPalette palette = statusLabel_->palette();
    palette.setColor(QPalette::WindowText, problem ? QColor(0xb0, 0x1e, 0x1e) : QColor(0x1e, 0x6b, 0x2e));
    statusLabel_->setPalette(palette);
    Announcement::send(statusLabel_, statusLabel_->text());
}

// Reached from the Send button and from Return in the field. It needs its own guard on state_,
// because disabling the button does not stop the key.
void MailComposerPanel::send()
{
    if (state_ == State::Sending || state_ == State::Sent) {
        return;
    }
    // The address is checked before anything is locked, so after a bad one the field and the
    // button stay usable.
    const auto recipient = MailAddress::normalized(recipientField_->text());
    if (!recipient) {
        state_ = State::Failed;
        setStatus(QStringLiteral("mail.invalid_recipient"), true);
        return;
    }
    // draft_ itself stays unchanged, so a retry after a failure starts from the same content with
    // whatever recipient is then in the field.
    MailMessage message = draft_;
    message.from = settings_.from;
    message.to = *recipient;
    // The state and the locks are set before the sender is called, so that an early answer is not
    // overwritten by them.
    state_ = State::Sending;
    sendButton_->setEnabled(false);
    recipientField_->setReadOnly(true);
    setStatus(QStringLiteral("mail.sending"), false);
    sender_.send(settings_, std::move(message), this, [this](const SmtpResult& result) { showResult(result); });
}

// Ends the Sending state in one of two ways: Sent is final, while Failed undoes the locks of
// send() so that the customer can correct the address or try again.
void MailComposerPanel::showResult(const SmtpResult& result)
{
    if (result.sent()) {
        state_ = State::Sent;
        qCInfo(lcUi, "E-mail sent");
        setStatus(QStringLiteral("mail.sent"), false);
        sendButton_->hide();
        // The button keeps its connection to cancel(), so Done closes the panel by the same path.
        cancelButton_->setText(text("mail.done"));
        recipientField_->resignFirstResponder();
        return;
    }
    // The description never holds the recipient or the password.
    qCWarning(lcUi, "E-mail not sent: %s", qUtf8Printable(result.description));
    state_ = State::Failed;
    sendButton_->setEnabled(true);
    recipientField_->setReadOnly(false);
    switch (result.outcome) {
    case SmtpOutcome::BadRecipient:
        setStatus(QStringLiteral("mail.invalid_recipient"), true);
        break;
    case SmtpOutcome::RecipientRefused:
        setStatus(QStringLiteral("mail.recipient_refused"), true);
        break;
    case SmtpOutcome::TemporaryFailure:
        setStatus(QStringLiteral("mail.try_later"), true);
        break;
    default:
        // The shop's mail is not working (settings, login, TLS, policy, the
        // connection): nothing the customer can change.
        setStatus(QStringLiteral("mail.not_sent"), true);
        break;
    }
}

void MailComposerPanel::cancel()
{
    finish();
}

void MailComposerPanel::finish()
{
    if (recipientField_) {
        recipientField_->resignFirstResponder();
    }
    hide();
    emit finished();
    // This can run inside a child button's click or the panel's own key event, so deleting at once
    // would destroy objects still in use on the call stack.
    deleteLater();
}

void MailComposerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void MailComposerPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    TouchShield::keyPressEvent(event);
}

bool MailComposerPanel::eventFilter(QObject* watched, QEvent* event)
{
    // No layout ties the layer to its host, so it follows the host's size here.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    if (watched == recipientField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            send();
            // Returning true keeps the key from the field, so Return does nothing there beyond
            // this send.
            return true;
        }
    }
    return TouchShield::eventFilter(watched, event);
}

}  // namespace kivo
