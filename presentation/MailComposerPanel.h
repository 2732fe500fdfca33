#pragma once

#include "platform/core/MailMessage.h"
#include "platform/core/SmtpSender.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchShield.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kivo {

// The kiosk's own mail composer: a modal panel over a screen with the
// subject, a picture of the attachment, and one recipient field typed on the
// on-screen keyboard. Send checks the address (one valid address, no line
// breaks; otherwise the panel stays open and says so), then sends over SMTP
// in the background; the status line says honestly whether the server took
// the message, and a failure is logged (never the address). Cancel, or Done
// once sent, closes it. The panel rises above the on-screen keyboard
// wherever the keyboard would cover it, in every keyboard layout.
//
// The dimmed layer keeps touches from the screen below, so the keypad reaches
// only the panel and the keyboard (FocusOrder); the panel is announced by its
// title, every status line is spoken as it shows (Announcement), and back
// (Escape) is Cancel.
//
// Views: "mailComposerPanel" (the dimmed layer), "mailRecipientField",
// "mailSubjectLabel", "mailAttachmentImage", "mailSendButton",
// "mailCancelButton", "mailStatusLabel".
//
// Ownership: a child of the screen's view it covers; it deletes itself
// (later) when it finishes. A message still being sent when the panel goes
// has its answer dropped. Borrows the mail sender it is made with.
class MailComposerPanel : public TouchShield {
    Q_OBJECT
public:
    enum class State { Editing, Sending, Sent, Failed };

    // `draft` holds subject, body and attachments; its addresses are filled
    // in when sending, with the sender of `settings`, which say where and how
    // the message goes. The message goes through `sender`, which must
    // outlive the panel.
    MailComposerPanel(QWidget* host, SmtpSender& sender, MailMessage draft, const QPixmap& preview,
                      SmtpSettings settings);
    ~MailComposerPanel() override;

    // Shows the panel and gives the recipient field the keyboard.
    void present();
    void send();
    void cancel();

    State state() const { return state_; }
    TextField* recipientField() const { return recipientField_; }
    QPushButton* sendButton() const { return sendButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* statusLabel() const { return statusLabel_; }
    const MailMessage& draft() const { return draft_; }

signals:
    // Closed by Cancel or Done; the panel is deleted afterwards.
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the panel's place for the keyboard's frame on the canvas: above it
    // where the keyboard would cover it.
    void placePanel(const QRect& keyboardFrame);
    void finish();
    void showResult(const SmtpResult& result);
    void setStatus(const QString& key, bool problem);

    SmtpSender& sender_;
    MailMessage draft_;
    SmtpSettings settings_;
    State state_ = State::Editing;
    QPointer<QWidget> panel_;
    QPointer<TextField> recipientField_;
    QPointer<QPushButton> sendButton_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QLabel> statusLabel_;
};

}  // namespace kivo
