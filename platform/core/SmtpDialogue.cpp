/*
 * Turns the lines of one SMTP conversation into three facts: a login was offered, the message was
 * accepted, and what the last refusal was. Each command must reach commandSent() before its answer
 * reaches replyReceived(), because a reply is judged by the verb in lastCommand_. outcomeFor()
 * then sorts a refusal by its verb and codes.
 */
#include "platform/core/SmtpDialogue.h"

#include <QRegularExpression>

namespace kivo {

SmtpDialogue::SmtpDialogue(QString recipient) : recipient_(std::move(recipient)) {}

void SmtpDialogue::commandSent(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype space = trimmed.indexOf(' ');
    lastCommand_ = (space < 0 ? trimmed : trimmed.left(space)).toUpper();
}

void SmtpDialogue::replyReceived(const QByteArray& lines)
{
    for (const QByteArray& raw : lines.split('\n')) {
        const QByteArray line = raw.trimmed();
        // Tested before the last-line check below, since "250-AUTH PLAIN" may be a middle line of
        // the reply.
        if (lastCommand_ == "EHLO" && line.size() >= 8 && line.startsWith("250") &&
            line.mid(4, 4).toUpper() == "AUTH" && (line.size() == 8 || line[8] == ' ' || line[8] == '=')) {
            offersLogin_ = true;
        }
        // Only the last line of a reply ("250 ok", not "250-SIZE") ends it.
        if (line.size() < 3 || (line.size() > 3 && line[3] != ' ')) {
            continue;
        }
        bool numeric = false;
        const int code = line.left(3).toInt(&numeric);
        if (!numeric) {
            continue;
        }
        if (lastCommand_ == "DATA" && code == 354) {
            // The message text follows; the next reply is the final one.
            awaitingFinal_ = true;
            continue;
        }
        if (awaitingFinal_) {
            awaitingFinal_ = false;
            if (code / 100 == 2) {
                accepted_ = true;
                continue;
            }
        }
        // A refusal after the acceptance, such as one to QUIT, no longer concerns the message.
        if (code >= 400 && !accepted_) {
            QString text = QString::fromUtf8(line);
            // Replacing an empty text would insert the word at every position.
            if (!recipient_.isEmpty()) {
                text.replace(recipient_, QStringLiteral("recipient"), Qt::CaseInsensitive);
            }
            refusal_ = Reply{lastCommand_, code, text};
        }
    }
}

SmtpOutcome SmtpDialogue::outcomeFor(const Reply& reply)
{
    if (reply.code / 100 == 4) {
        return SmtpOutcome::TemporaryFailure;
    }
    // For RCPT, "550 5.7.1 ..." is Rejected, but "550 5.1.1 ..." is RecipientRefused.
    static const QRegularExpression policy(QStringLiteral("^\\d{3} 5\\.7\\.\\d+"));
    const bool addressCode = reply.code == 550 || reply.code == 551 || reply.code == 553;
    if (reply.command == "RCPT" && addressCode && !policy.match(reply.text).hasMatch()) {
        return SmtpOutcome::RecipientRefused;
    }
    return SmtpOutcome::Rejected;
}

}  // namespace kivo
