// Mail from the kiosk through a real Postfix of the test's own on loopback:
// delivery read back with Python's email package, PLAIN and LOGIN logins,
// the server's refusals, and STARTTLS with the shop's private CA.
#include "platform/core/SmtpSender.h"
#include "tests/platform/PostfixServer.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/SyncTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;
using Listener = test::PostfixServer::Listener;

namespace {

// A picture as the kiosk sends one: a PNG of some size, so that its base64
// runs over many lines.
QByteArray picture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    QRandomGenerator noise(22);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, noise.generate() | 0xff000000u);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class PostfixDelivery : public test::ScratchEnvironment {
protected:
    void SetUp() override
    {
        ScratchEnvironment::SetUp();
        server_ = std::make_unique<test::PostfixServer>();
        if (server_->isMissing()) {
            GTEST_SKIP() << server_->failure().toStdString();
        }
        ASSERT_TRUE(server_->isRunning()) << server_->failure().toStdString();
    }
    void TearDown() override
    {
        server_.reset();
        ScratchEnvironment::TearDown();
    }

    SmtpSettings settings(Listener listener, const QString& password = test::PostfixServer::kPassword) const
    {
        SmtpSettings s;
        s.url = server_->url(listener);
        s.from = test::PostfixServer::kUser;
        s.password = password;
        s.connectTimeout = 10000ms;
        s.transferTimeout = 30000ms;
        return s;
    }
    static MailMessage message(const QString& to = "anna@shop.test")
    {
        return MailMessage{QString(), to,
                           u"Éclat d'Été – Eau de Parfum Intense, édition limitée pour la boutique de la rue Lys"_qs,
                           u"Merci de votre visite à la Parfumerie Lys ! Vous trouverez ci-joint le parfum "
                           u"découvert sur notre borne : demandez un échantillon à notre équipe, en boutique, "
                           u"du mardi au samedi."_qs,
                           {{"fragrance.png", "image/png", picture()}}};
    }
    // The message as Python's email package reads it.
    QJsonObject readWithPython(const QByteArray& delivered)
    {
        const QString file = documentsFile("delivered.eml");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(delivered) == delivered.size());
        out.close();
        QProcess reader;
        reader.start("python3", {KIVO_MAIL_READER, file});
        EXPECT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }

    std::unique_ptr<test::PostfixServer> server_;
};

TEST_F(PostfixDelivery, TheDeliveredMailReadsWithoutDefectsAndThePictureDecodes)
{
    const MailMessage sent = message();
    const SmtpResult result = SmtpSender::sendNow(settings(Listener::Open, QString()), sent);
    ASSERT_TRUE(result.sent()) << result.description.toStdString() << "\n" << server_->log().toStdString();
    const QList<QByteArray> delivered = server_->delivered("anna");
    ASSERT_EQ(delivered.size(), 1) << server_->log().toStdString();

    const QJsonObject mail = readWithPython(delivered.first());
    EXPECT_EQ(mail["defects"].toArray().size(), 0) << QJsonDocument(mail["defects"].toArray()).toJson().toStdString();
    EXPECT_EQ(mail["subject"].toString(), sent.subject);
    EXPECT_EQ(mail["from"].toString(), test::PostfixServer::kUser);
    EXPECT_EQ(mail["to"].toString(), "anna@shop.test");
    EXPECT_EQ(mail["text"].toString().trimmed(), sent.body);
    const QJsonArray attachments = mail["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject attachment = attachments.first().toObject();
    EXPECT_EQ(attachment["filename"].toString(), "fragrance.png");
    EXPECT_EQ(attachment["type"].toString(), "image/png");
    const QByteArray bytes = QByteArray::fromHex(attachment["hex"].toString().toLatin1());
    EXPECT_EQ(bytes, sent.attachments.first().data);
    EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), QSize(160, 120));
}

TEST_F(PostfixDelivery, TheKioskLogsInWithPlainOrLoginOverStartTlsWithTheShopsCa)
{
    // The shop's CA, as the kiosk's mail settings carry it from `ca_file`.
    const QString caFile = SmtpSettings::fromConfiguration({{"ca_file", server_->caFile()}}).caFile;
    struct Case {
        const char* name;
        Listener listener;
        const char* logged;  // Postfix's record of the login
    } const cases[] = {
        {"plain", Listener::Login, "sasl_method=PLAIN, sasl_username=kiosk@kivo.test"},
        {"login_only", Listener::LoginOnly, "sasl_method=LOGIN, sasl_username=kiosk@kivo.test"},
        {"starttls_private_ca", Listener::Tls, "sasl_method=PLAIN, sasl_username=kiosk@kivo.test"},
    };
    int count = 0;
    for (const Case& c : cases) {
        const qsizetype before = server_->log().count(QString::fromLatin1(c.logged));
        SmtpSettings trusting = settings(c.listener);
        trusting.caFile = caFile;
        const SmtpResult result = SmtpSender::sendNow(trusting, message());
        EXPECT_TRUE(result.sent()) << c.name << ": " << result.description.toStdString();
        EXPECT_EQ(server_->delivered("anna", ++count).size(), count) << c.name;
        EXPECT_EQ(server_->log().count(QString::fromLatin1(c.logged)), before + 1)
            << c.name << "\n" << server_->log().toStdString();
    }
    EXPECT_TRUE(server_->log().contains("TLS connection established from localhost[127.0.0.1]"))
        << server_->log().toStdString();
}

TEST_F(PostfixDelivery, EachRefusalIsToldApartAndLoggedWithTheServersWords)
{
    struct Case {
        const char* name;
        Listener listener;
        QString password;
        QString to;
        SmtpOutcome expected;
        const char* logged;
        bool passwordHint;  // the log says a login is offered and no password provisioned
    } const cases[] = {
        {"unknown_recipient", Listener::Open, {}, "nobody@shop.test", SmtpOutcome::RecipientRefused,
         "RCPT: 550 5.1.1 <recipient>: Recipient address rejected: User unknown", false},
        {"relay_refused", Listener::Open, {}, "anna@other.example", SmtpOutcome::Rejected,
         "RCPT: 554 5.7.1 <recipient>: Relay access denied", false},
        {"temporary_refusal", Listener::Open, {}, "busy@shop.test", SmtpOutcome::TemporaryFailure,
         "RCPT: 450 4.2.1 <recipient>: Recipient address rejected: Mailbox busy", false},
        {"login_required_no_password", Listener::Login, {}, "anna@shop.test", SmtpOutcome::Rejected,
         "RCPT: 554 5.7.1", true},
        {"wrong_password", Listener::Login, "not-the-password", "anna@shop.test", SmtpOutcome::Rejected, "535 5.7.8",
         false},
    };
    for (const Case& c : cases) {
        const SmtpResult result = SmtpSender::sendNow(settings(c.listener, c.password), message(c.to));
        EXPECT_EQ(result.outcome, c.expected) << c.name << ": " << result.description.toStdString();
        EXPECT_TRUE(result.description.contains(QString::fromLatin1(c.logged)))
            << c.name << ": " << result.description.toStdString();
        EXPECT_EQ(result.description.contains("no password is provisioned"), c.passwordHint)
            << c.name << ": " << result.description.toStdString();
        EXPECT_FALSE(result.description.contains(c.to.section(u'@', 0, 0) + u'@')) << c.name;
    }
    // Postfix took none of them.
    EXPECT_EQ(server_->log().count("NOQUEUE: reject"), 4) << server_->log().toStdString();
    EXPECT_FALSE(server_->log().contains("status=sent")) << server_->log().toStdString();
}

TEST_F(PostfixDelivery, OnlyACertificateForTheServersNameFromATrustedCaIsAccepted)
{
    struct Case {
        const char* name;
        Listener listener;
        bool caFile;
        SmtpOutcome expected;
    } const cases[] = {
        {"private_ca_not_configured", Listener::Tls, false, SmtpOutcome::Unreachable},
        {"wrong_name", Listener::TlsWrongName, true, SmtpOutcome::Unreachable},
        {"self_signed", Listener::TlsSelfSigned, true, SmtpOutcome::Unreachable},
        // A server elsewhere that offers no STARTTLS gets nothing in the clear.
        {"no_starttls_offered", Listener::Login, true, SmtpOutcome::Unreachable},
        {"private_ca", Listener::Tls, true, SmtpOutcome::Sent},
    };
    for (const Case& c : cases) {
        SmtpSettings elsewhere = settings(c.listener);
        elsewhere.caFile =
            SmtpSettings::fromConfiguration(c.caFile ? QVariantMap{{"ca_file", server_->caFile()}} : QVariantMap{})
                .caFile;
        elsewhere.url.replace("//127.0.0.1:", "//mail.localhost:");
        const SmtpResult result = SmtpSender::sendNow(elsewhere, message());
        EXPECT_EQ(result.outcome, c.expected) << c.name << ": " << result.description.toStdString();
    }
    // Only the trusted server got a login and a message.
    EXPECT_EQ(server_->delivered("anna").size(), 1);
    EXPECT_EQ(server_->log().count("sasl_method="), 1) << server_->log().toStdString();
}

}  // namespace
