// Mail from the kiosk: address checks, the message text, the transport
// security rules, and real deliveries to an SMTP server on loopback that
// accepts, refuses, rejects, hangs up or never answers.
#include "platform/core/Configuration.h"
#include "platform/core/MailAddress.h"
#include "platform/core/MailMessage.h"
#include "platform/core/SecretFile.h"
#include "platform/core/SmtpDialogue.h"
#include "platform/core/SmtpSender.h"
#include "tests/support/MailReader.h"
#include "tests/support/TestSupport.h"
#include "tools/mailsink/SmtpSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

TEST(MailAddressTest, TakesOnePlainAddressOnly)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> expected;
    } const cases[] = {
        {"plain", "anna@shop.example", QString("anna@shop.example")},
        {"dots_plus", "anna.maria+kivo@mail.shop.example", QString("anna.maria+kivo@mail.shop.example")},
        {"blanks_around", "  anna@shop.example ", QString("anna@shop.example")},
        {"idn_domain", u"anna@bücher.example"_qs, QString("anna@xn--bcher-kva.example")},
        {"empty", "", std::nullopt},
        {"no_at", "anna.shop.example", std::nullopt},
        {"two_at", "anna@b@shop.example", std::nullopt},
        {"no_local", "@shop.example", std::nullopt},
        {"no_domain_dot", "anna@localhost", std::nullopt},
        {"numeric_top", "anna@10.0.0.1", std::nullopt},
        {"two_addresses", "anna@shop.example, bob@shop.example", std::nullopt},
        {"display_name", "Anna <anna@shop.example>", std::nullopt},
        {"inner_blank", "an na@shop.example", std::nullopt},
        {"line_break", "anna@shop.example\r\nBcc: eve@evil.example", std::nullopt},
        {"trailing_newline", "anna@shop.example\n", std::nullopt},
        {"unicode_line_separator", u"anna@shop.example\u2028"_qs, std::nullopt},
        {"leading_dot", ".anna@shop.example", std::nullopt},
        {"double_dot", "an..na@shop.example", std::nullopt},
        {"hyphen_label", "anna@-shop.example", std::nullopt},
        {"quoted_local", "\"anna\"@shop.example", std::nullopt},
        {"too_long_local", QString(65, u'a') + "@shop.example", std::nullopt},
        {"too_long", "a@" + QString(250, u'b') + ".example", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MailAddress::normalized(c.text), c.expected) << c.name;
    }
}

TEST(MimeMessageTest, SubjectsThatAreNotPlainShortAsciiBecomeEncodedWords)
{
    struct Case {
        const char* name;
        QString subject;
        bool plain;
    } const cases[] = {
        {"ascii", "Rose Absolue", true},
        {"accents", u"Éclat de Néroli – Eau Fraîche"_qs, false},
        {"emoji", u"Night 🌙 Bloom"_qs, false},
        {"header_injection", "Rose\r\nBcc: eve@evil.example", false},
        {"looks_encoded", "=?UTF-8?B?SGk=?=", false},
        {"long_non_ascii", QString(40, QChar(0x00e9)) + QString(30, QChar(0x4e2d)) + u"🌙🌙🌙"_qs, false},
    };
    for (const Case& c : cases) {
        const QByteArray value = MimeMessage::encodeHeaderText(c.subject);
        EXPECT_EQ(value == c.subject.toLatin1(), c.plain) << c.name;
        for (const QByteArray& line : value.split('\n')) {
            EXPECT_LE(line.size(), 77) << c.name;  // "Subject: " fits before the first
            EXPECT_FALSE(line.trimmed().isEmpty()) << c.name;
        }
        EXPECT_FALSE(value.contains("\r\nBcc")) << c.name;
        QString expected = c.subject;
        expected.replace("\r\n", "  ");
        EXPECT_EQ(test::decodeEncodedWords(value), expected) << c.name;
    }
}

TEST(MimeMessageTest, ComposesAMultipartMessageWithDateIdTextAndAttachment)
{
    MailMessage message;
    message.from = "kiosk@shop.example";
    message.to = "anna@mail.example";
    message.subject = u"Ambre Doré"_qs;
    message.body = u"Merci — à bientôt.\nSecond line"_qs;
    QByteArray png(5000, '\0');
    for (int i = 0; i < png.size(); ++i) {
        png[i] = static_cast<char>(i * 7);
    }
    message.attachments.append({"fragrance.png", "image/png", png});
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::UTC);
    const QByteArray text = MimeMessage::compose(message, date);

    ASSERT_TRUE(text.endsWith("\r\n"));
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << "every line ends in CRLF";
        EXPECT_LE(line.size(), 999);
    }
    const test::ReadMail mail = test::readMail(text);
    EXPECT_EQ(mail.header("from"), "kiosk@shop.example");
    EXPECT_EQ(mail.header("to"), "anna@mail.example");
    EXPECT_EQ(mail.header("subject"), u"Ambre Doré"_qs);
    EXPECT_EQ(mail.header("date"), "Sun, 1 Mar 2026 09:05:07 +0000");
    EXPECT_EQ(QDateTime::fromString(mail.header("date"), Qt::RFC2822Date), date);
    EXPECT_TRUE(QRegularExpression("^<[0-9a-f]{32}@shop\\.example>$").match(mail.header("message-id")).hasMatch())
        << mail.header("message-id").toStdString();
    EXPECT_EQ(mail.header("mime-version"), "1.0");
    EXPECT_EQ(mail.headerNames.count("subject"), 1);
    ASSERT_EQ(mail.parts.size(), 2);
    const test::MailPart* textPart = mail.part("text/plain");
    ASSERT_NE(textPart, nullptr);
    EXPECT_EQ(QString::fromUtf8(textPart->body), message.body);
    const test::MailPart* picture = mail.part("image/png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->body, png);
    EXPECT_EQ(test::headerParameter(picture->headers.value("content-disposition"), "filename"), "fragrance.png");
    EXPECT_TRUE(picture->headers.value("content-disposition").startsWith("attachment"));

    // Two messages never share an id.
    EXPECT_NE(test::readMail(MimeMessage::compose(message, date)).header("message-id"), mail.header("message-id"));
}

TEST(MimeMessageTest, AnEmptyBodyLeavesOnlyTheAttachment)
{
    MailMessage message{"kiosk@shop.example", "anna@mail.example", "Rose", {}, {{"fragrance.png", "image/png", "x"}}};
    const test::ReadMail mail = test::readMail(MimeMessage::compose(message, QDateTime::currentDateTimeUtc()));
    ASSERT_EQ(mail.parts.size(), 1);
    EXPECT_EQ(mail.part("text/plain"), nullptr);
    EXPECT_EQ(mail.parts.first().body, "x");
}

TEST(SmtpSecurityTest, OnlyALoopbackServerIsSpokenToInTheClear)
{
    struct Case {
        const char* url;
        SmtpSecurity expected;
    } const cases[] = {
        {"smtps://mail.shop.example", SmtpSecurity::ImplicitTls},
        {"smtps://mail.shop.example:465", SmtpSecurity::ImplicitTls},
        {"SMTPS://mail.shop.example", SmtpSecurity::ImplicitTls},
        {"smtp://mail.shop.example:587", SmtpSecurity::StartTlsRequired},
        {"smtp://kiosk%40shop.example@mail.shop.example:587", SmtpSecurity::StartTlsRequired},
        {"smtp://192.168.1.20", SmtpSecurity::StartTlsRequired},
        {"smtp://127.0.0.1:2525", SmtpSecurity::LoopbackPlain},
        {"smtp://127.8.9.10:2525", SmtpSecurity::LoopbackPlain},
        {"smtp://[::1]:2525", SmtpSecurity::LoopbackPlain},
        {"smtp://localhost:2525", SmtpSecurity::LoopbackPlain},
        {"smtp://localhost.shop.example", SmtpSecurity::StartTlsRequired},
        {"smtp://user:secret@mail.shop.example", SmtpSecurity::Refused},
        {"http://mail.shop.example", SmtpSecurity::Refused},
        {"smtp://", SmtpSecurity::Refused},
        {"mail.shop.example", SmtpSecurity::Refused},
        {"smtp://mail.shop.example?x=1", SmtpSecurity::Refused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SmtpSender::securityFor(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode)), c.expected) << c.url;
    }
}

// A PNG that decodes: a 2 x 1 RGB picture, written out byte by byte.
QByteArray tinyPng()
{
    return QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200000002000000010802000000"
        "7b40e8dd0000000f4944415478da63f8cfc0f09f01000606027ff1b1b8de0000000049454e44ae426082");
}

class SmtpDelivery : public test::ScratchEnvironment {
protected:
    // Starts a sink; returns its smtp:// URL.
    QString startSink(mailsink::SinkOptions options = {})
    {
        options.port = 0;
        options.folder = documentsFile("mail");
        sink_ = std::make_unique<mailsink::SmtpSink>(options);
        QString error;
        const int port = sink_->start(error);
        EXPECT_GT(port, 0) << error.toStdString();
        return QStringLiteral("smtp://127.0.0.1:%1").arg(port);
    }
    SmtpSettings settings(const QString& url) const
    {
        SmtpSettings s;
        s.url = url;
        s.from = "kiosk@shop.example";
        s.connectTimeout = 2000ms;
        s.transferTimeout = 3000ms;
        return s;
    }
    static MailMessage message(const QString& to = "anna@mail.example")
    {
        return MailMessage{"ignored@shop.example", to, u"Fleur d'Été"_qs, "Ask for a sample.",
                           {{"fragrance.png", "image/png", tinyPng()}}};
    }

    std::unique_ptr<mailsink::SmtpSink> sink_;
};

TEST_F(SmtpDelivery, ASinkThatCannotWriteItsFolderRefusesToStart)
{
    // A file where the folder should be: nobody, root included, can write
    // messages there, and the sink says so instead of answering 451 later.
    const QString blocker = documentsFile("blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& folder : {blocker, blocker + "/mail"}) {
        SCOPED_TRACE(folder.toStdString());
        mailsink::SinkOptions options;
        options.port = 0;
        options.folder = folder;
        mailsink::SmtpSink sink(options);
        QString error;
        EXPECT_LT(sink.start(error), 0);
        EXPECT_TRUE(error.contains("cannot write messages to the folder " + folder)) << error.toStdString();
    }
    // A folder it can write is made and taken, with no probe left in it.
    const QString url = startSink();
    EXPECT_TRUE(url.startsWith("smtp://"));
    EXPECT_TRUE(QDir(documentsFile("mail")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SmtpDelivery, TheServerReceivesRecipientSubjectBodyAndPicture)
{
    const QString url = startSink();
    const SmtpResult result = SmtpSender::sendNow(settings(url), message(" anna@mail.example "));
    ASSERT_TRUE(result.sent()) << result.description.toStdString();
    ASSERT_TRUE(sink_->waitForMessages(1, 2s));
    const mailsink::ReceivedMessage received = sink_->messages().first();
    EXPECT_EQ(received.mailFrom, "kiosk@shop.example");
    EXPECT_EQ(received.recipients, QStringList{"anna@mail.example"});
    const test::ReadMail mail = test::readMail(received.data);
    EXPECT_EQ(mail.header("subject"), u"Fleur d'Été"_qs);
    EXPECT_EQ(mail.header("from"), "kiosk@shop.example");
    ASSERT_NE(mail.part("text/plain"), nullptr);
    EXPECT_EQ(mail.part("text/plain")->body, "Ask for a sample.");
    ASSERT_NE(mail.part("image/png"), nullptr);
    EXPECT_EQ(mail.part("image/png")->body, tinyPng());
    // The demo's folder has the message, readable by the kiosk user only.
    ASSERT_FALSE(received.fileName.isEmpty());
    QFile file(received.fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(received.data));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(SmtpDelivery, EveryFailureIsReportedAsNotSent)
{
    using mailsink::Fault;
    struct Case {
        const char* name;
        Fault fault;
        QByteArray recipientReply;
        SmtpOutcome expected;
        QString logged;  // the server's code, in the log line
    } const cases[] = {
        {"refused_recipient", Fault::RefuseRecipient, {}, SmtpOutcome::RecipientRefused, "RCPT: 550 5.1.1"},
        {"bad_address_syntax", Fault::None, "553 5.1.3 <anna@mail.example>: bad address", SmtpOutcome::RecipientRefused,
         "553 5.1.3 <recipient>: bad address"},
        {"relay_denied", Fault::None, "554 5.7.1 <anna@mail.example>: Relay access denied", SmtpOutcome::Rejected,
         "RCPT: 554 5.7.1 <recipient>: Relay access denied"},
        {"policy_as_550", Fault::None, "550 5.7.1 relaying denied", SmtpOutcome::Rejected, "550 5.7.1"},
        {"try_later", Fault::None, "450 4.2.1 <anna@mail.example>: try again later", SmtpOutcome::TemporaryFailure,
         "450 4.2.1"},
        {"rejected_message", Fault::RejectMessage, {}, SmtpOutcome::Rejected, "554 5.7.1 message rejected"},
        {"dropped_connection", Fault::DropAtData, {}, SmtpOutcome::Failed, ""},
        {"never_answers", Fault::Silent, {}, SmtpOutcome::TimedOut, ""},
    };
    for (const Case& c : cases) {
        mailsink::SinkOptions options;
        options.fault = c.fault;
        options.recipientReply = c.recipientReply;
        const QString url = startSink(options);
        QElapsedTimer timer;
        timer.start();
        const SmtpResult result = SmtpSender::sendNow(settings(url), message());
        EXPECT_FALSE(result.sent()) << c.name;
        EXPECT_EQ(result.outcome, c.expected) << c.name << ": " << result.description.toStdString();
        EXPECT_TRUE(result.description.contains(c.logged)) << c.name << ": " << result.description.toStdString();
        EXPECT_FALSE(result.description.contains("anna")) << c.name;
        EXPECT_LT(timer.elapsed(), 10000) << c.name;
        EXPECT_TRUE(sink_->messages().isEmpty()) << c.name;
        sink_.reset();
    }
}

TEST_F(SmtpDelivery, TheServersFinalAcceptanceCountsAsSentWhateverFollows)
{
    using mailsink::Fault;
    struct Case {
        const char* name;
        Fault fault;
        int acceptDelayMs;
        std::chrono::milliseconds bound;
        bool sent;
    } const cases[] = {
        {"late_acceptance_within_the_bound", Fault::None, 1500, 4000ms, true},
        {"quit_never_answered", Fault::HangAfterAccept, 0, 2000ms, true},
        {"late_acceptance_and_quit_never_answered", Fault::HangAfterAccept, 1000, 2500ms, true},
        {"acceptance_after_the_bound", Fault::None, 30000, 1500ms, false},
    };
    for (const Case& c : cases) {
        mailsink::SinkOptions options;
        options.fault = c.fault;
        options.acceptDelayMs = c.acceptDelayMs;
        SmtpSettings bounded = settings(startSink(options));
        bounded.transferTimeout = c.bound;
        QElapsedTimer timer;
        timer.start();
        const SmtpResult result = SmtpSender::sendNow(bounded, message());
        EXPECT_EQ(result.sent(), c.sent) << c.name << ": " << result.description.toStdString();
        if (!c.sent) {
            EXPECT_EQ(result.outcome, SmtpOutcome::TimedOut) << c.name;
        }
        // The bound holds, give or take the second between libcurl's checks
        // (and a loaded machine).
        EXPECT_LT(timer.elapsed(), c.bound.count() + 5000) << c.name;
        sink_.reset();
    }
}

TEST(SmtpDialogueTest, TellsWhoseProblemARefusalIs)
{
    struct Case {
        const char* name;
        QByteArray command;
        QByteArray reply;
        SmtpOutcome expected;
    } const cases[] = {
        {"unknown_mailbox", "RCPT TO:<anna@mail.example>", "550 5.1.1 <anna@mail.example>: User unknown",
         SmtpOutcome::RecipientRefused},
        {"no_enhanced_code", "RCPT TO:<anna@mail.example>", "553 sorry, that domain isn't allowed",
         SmtpOutcome::RecipientRefused},
        {"relay_policy", "RCPT TO:<anna@mail.example>", "554 5.7.1 Relay access denied", SmtpOutcome::Rejected},
        {"policy_as_550", "RCPT TO:<anna@mail.example>", "550 5.7.1 Client host rejected", SmtpOutcome::Rejected},
        {"greylisted", "RCPT TO:<anna@mail.example>", "450 4.2.1 try later", SmtpOutcome::TemporaryFailure},
        {"login_needed", "MAIL FROM:<kiosk@shop.example>", "530 5.7.0 Authentication required",
         SmtpOutcome::Rejected},
        {"login_failed", "AUTH PLAIN c2VjcmV0", "535 5.7.8 authentication failed", SmtpOutcome::Rejected},
        {"tls_unavailable", "STARTTLS", "454 4.7.0 TLS not available", SmtpOutcome::TemporaryFailure},
        {"sender_refused", "MAIL FROM:<kiosk@shop.example>", "553 5.1.8 sender rejected", SmtpOutcome::Rejected},
    };
    for (const Case& c : cases) {
        SmtpDialogue dialogue("anna@mail.example");
        dialogue.replyReceived("220 mail.example ESMTP\r\n");
        dialogue.commandSent(c.command + "\r\n");
        dialogue.replyReceived(c.reply + "\r\n");
        ASSERT_TRUE(dialogue.refusal().has_value()) << c.name;
        EXPECT_EQ(SmtpDialogue::outcomeFor(*dialogue.refusal()), c.expected) << c.name;
        EXPECT_FALSE(dialogue.refusal()->text.contains("anna")) << c.name;
        EXPECT_FALSE(dialogue.refusal()->command.contains("c2VjcmV0")) << c.name << ": an AUTH line keeps its verb only";
        EXPECT_FALSE(dialogue.messageAccepted()) << c.name;
    }

    // A multi-line reply ends at its last line; the final 2xx after the
    // message text is the acceptance, and a refused QUIT after it changes
    // nothing.
    SmtpDialogue accepted("anna@mail.example");
    accepted.commandSent("EHLO kiosk\r\n");
    accepted.replyReceived("250-mail.example\r\n250-SIZE 1000\r\n250 HELP\r\n");
    accepted.commandSent("DATA\r\n");
    accepted.replyReceived("354 go ahead\r\n");
    EXPECT_FALSE(accepted.messageAccepted());
    accepted.replyReceived("250 2.0.0 Ok: queued as 4F2\r\n");
    accepted.commandSent("QUIT\r\n");
    accepted.replyReceived("421 4.4.2 timeout\r\n");
    EXPECT_TRUE(accepted.messageAccepted());
    EXPECT_FALSE(accepted.refusal().has_value());
}

TEST_F(SmtpDelivery, NothingIsSentWithoutUsableSettingsOrRecipient)
{
    // A port where nothing listens any more.
    const QString url = startSink();
    sink_.reset();
    struct Case {
        const char* name;
        SmtpSettings settings;
        QString to;
        SmtpOutcome expected;
    };
    SmtpSettings none = settings(QString());
    SmtpSettings badFrom = settings(url);
    badFrom.from = "kiosk";
    SmtpSettings passwordInUrl = settings(QString(url).replace("smtp://", "smtp://u:p@"));
    const Case cases[] = {
        {"not_configured", none, "anna@mail.example", SmtpOutcome::NotConfigured},
        {"bad_sender", badFrom, "anna@mail.example", SmtpOutcome::BadSettings},
        {"password_in_url", passwordInUrl, "anna@mail.example", SmtpOutcome::BadSettings},
        {"bad_recipient", settings(url), "anna@mail.example\r\nRCPT TO:<eve@evil.example>", SmtpOutcome::BadRecipient},
        {"server_gone", settings(url), "anna@mail.example", SmtpOutcome::Unreachable},
    };
    for (const Case& c : cases) {
        const SmtpResult result = SmtpSender::sendNow(c.settings, message(c.to));
        EXPECT_EQ(result.outcome, c.expected) << c.name << ": " << result.description.toStdString();
        EXPECT_FALSE(result.sent()) << c.name;
    }

    // A TLS server address answered by a plain server: the handshake fails
    // and nothing goes out in the clear.
    SmtpSettings tlsToPlain = settings(startSink().replace("smtp://", "smtps://"));
    const SmtpResult tls = SmtpSender::sendNow(tlsToPlain, message());
    EXPECT_EQ(tls.outcome, SmtpOutcome::Unreachable) << tls.description.toStdString();
    EXPECT_TRUE(sink_->messages().isEmpty());
}

TEST_F(SmtpDelivery, TheProvisionedPasswordLogsInAndIsNeverLogged)
{
    test::LogCapture log;
    mailsink::SinkOptions options;
    options.user = "kiosk@shop.example";
    options.password = u"pässwörd-42"_qs;
    const QString url = startSink(options);
    QString error;
    ASSERT_TRUE(SecretFile::write(SmtpSettings::passwordFilePath(), options.password.toUtf8(), error));
    EXPECT_EQ(QFile::permissions(SmtpSettings::passwordFilePath()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    QFile config(bundleFile("perfume-config.plist"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>smtp_url</key><string>%1</string>"
                                "<key>smtp_from</key><string>kiosk@shop.example</string></dict></plist>\n")
                     .arg(url)
                     .toUtf8());
    config.close();

    SmtpSettings fromConfig = SmtpSettings::fromConfiguration(Configuration::load());
    EXPECT_EQ(fromConfig.url, url);
    EXPECT_EQ(fromConfig.password, options.password);
    fromConfig.transferTimeout = 3000ms;
    const SmtpResult sent = SmtpSender::sendNow(fromConfig, message());
    ASSERT_TRUE(sent.sent()) << sent.description.toStdString();
    EXPECT_EQ(sink_->messages().first().authenticatedUser, "kiosk@shop.example");

    fromConfig.password = "wrong";
    const SmtpResult refused = SmtpSender::sendNow(fromConfig, message());
    EXPECT_EQ(refused.outcome, SmtpOutcome::Rejected) << refused.description.toStdString();
    EXPECT_EQ(sink_->messages().size(), 1);

    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains(options.password)) << line.toStdString();
    }
    EXPECT_FALSE(sent.description.contains(options.password));
    EXPECT_FALSE(refused.description.contains("wrong"));
}

TEST_F(SmtpDelivery, SendingRunsOffTheMainThreadAndAnswersOnIt)
{
    mailsink::SinkOptions slow;
    slow.fault = mailsink::Fault::Silent;
    const QString silentUrl = startSink(slow);
    auto silentSink = std::move(sink_);
    const QString url = startSink();

    std::vector<std::pair<SmtpResult, bool>> answers;
    auto context = std::make_unique<QObject>();
    SmtpSettings hanging = settings(silentUrl);
    hanging.transferTimeout = 1500ms;
    SmtpSender sender;
    QElapsedTimer timer;
    timer.start();
    sender.send(hanging, message(), context.get(), [&](const SmtpResult& r) {
        answers.emplace_back(r, QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    // send() returned at once although the server never answers.
    EXPECT_LT(timer.elapsed(), 500);
    sender.send(settings(url), message(), context.get(), [&](const SmtpResult& r) {
        answers.emplace_back(r, QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    // A completion whose context is gone is dropped.
    auto gone = std::make_unique<QObject>();
    bool droppedRan = false;
    sender.send(settings(url), message(), gone.get(), [&](const SmtpResult&) { droppedRan = true; });
    gone.reset();

    while (sender.pendingMessages() > 0 && timer.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first.outcome, SmtpOutcome::TimedOut);
    EXPECT_TRUE(answers[1].first.sent()) << answers[1].first.description.toStdString();
    EXPECT_TRUE(answers[0].second && answers[1].second) << "completions run on the main thread";
    EXPECT_FALSE(droppedRan);
    EXPECT_EQ(sink_->messages().size(), 2);
}

}  // namespace
