#pragma once

#include "platform/core/MailMessage.h"
#include "platform/core/SmtpSender.h"
#include "platform/ui/TextField.h"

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
// Views: "mailComposerPanel" (the dimmed layer), "mailRecipientField",
// "mailSubjectLabel", "mailAttachmentImage", "mailSendButton",
// "mailCancelButton", "mailStatusLabel".
//
// Ownership: a child of the screen's view it covers; it deletes itself
// (later) when it finishes. A message still being sent when the panel goes
// has its answer dropped.
class MailComposerPanel : public QWidget {
    Q_OBJECT
public:
    enum class State { Editing, Sending, Sent, Failed };

    // `draft` holds subject, body and attachments; its addresses are filled
    // in when sending.
    MailComposerPanel(QWidget* host, MailMessage draft, const QPixmap& preview);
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

    // The sender's settings; tests give a short time-out.
    static void setSettingsOverride(std::function<SmtpSettings()> settings);

signals:
    // Closed by Cancel or Done; the panel is deleted afterwards.
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the panel's place for the keyboard's frame on the canvas: above it
    // where the keyboard would cover it.
    void placePanel(const QRect& keyboardFrame);
    void finish();
    void showResult(const SmtpResult& result);
    void setStatus(const QString& key, bool problem);

    MailMessage draft_;
    State state_ = State::Editing;
    QPointer<QWidget> panel_;
    QPointer<TextField> recipientField_;
    QPointer<QPushButton> sendButton_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QLabel> statusLabel_;
};

}  // namespace kivo
