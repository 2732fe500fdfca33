// Sharing a fragrance page by e-mail on Qt's offscreen platform: the e-mail
// panel against a real SMTP server on loopback.
#include "tests/presentation/ShareFixture.h"

#include "platform/core/LanguageUtil.h"

namespace kivo {
namespace {

using namespace std::chrono_literals;
using test::ShareHost;
using test::Sharing;

// Follows one message from the share tap to the parsed mail. Addresses the panel must refuse come
// first, then one delivery, whose envelope, headers, text and picture are each compared with what
// the fixture configured.
TEST_F(Sharing, AnEmailedPageArrivesWithItsSubjectBodyAndBrandedPicture)
{
    // Has to come before the e-mail tap: SetUp's configuration has no smtp_url, and without one
    // the e-mail choice opens no panel. startSink() writes it with the port the server really got.
    startSink();
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("emailButton"));
    EXPECT_EQ(host->controller()->sharePopOverController(), nullptr);
    auto* composer = host->controller()->mailComposer();
    ASSERT_NE(composer, nullptr);
    auto* field = qobject_cast<TextField*>(named("mailRecipientField"));
    ASSERT_NE(field, nullptr);
    // Nobody has tapped the field yet, so the panel itself must give it the focus and bring up the
    // keyboard.
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_NE(Keyboard::existingFor(field), nullptr);
    EXPECT_TRUE(Keyboard::existingFor(field)->isVisible());
    // The overlay came off again after the snapshot.
    EXPECT_EQ(host->view()->findChild<QWidget*>("shareBrandImageView"), nullptr);

    // Not one valid address: the panel stays open and says so.
    for (const char* wrong : {"anna", "anna@shop.example, bob@shop.example", "anna@shop.example\nBcc: x@y.example"}) {
        // The third value hides a second header line behind a line break. It must be refused as an
        // address, or its Bcc could become part of the message.
        field->setText(QString::fromLatin1(wrong));
        tap(named("mailSendButton"));
        // There is no wait here, unlike for a real send: the refusal must already stand when tap()
        // returns.
        EXPECT_EQ(composer->state(), MailComposerPanel::State::Failed) << wrong;
        EXPECT_EQ(qobject_cast<QLabel*>(named("mailStatusLabel"))->text(), "Please enter one valid e-mail address.");
    }
    // Zero connections shows that the three addresses were refused in the panel, not by the
    // server.
    EXPECT_EQ(sink_->connections(), 0);

    test::LogCapture log;
    // keyClicks() adds to the text that is there, so the last refused address has to go first.
    field->clear();
    QTest::keyClicks(field, "anna.maria@mail.example");
    tap(named("mailSendButton"));
    // Waits for the end of Sending whatever the result, so a failed send shows up as a wrong state
    // below and not as a timeout.
    ASSERT_TRUE(waitUntil([&] { return composer->state() != MailComposerPanel::State::Sending; }, 10000));
    EXPECT_EQ(composer->state(), MailComposerPanel::State::Sent);
    EXPECT_EQ(qobject_cast<QLabel*>(named("mailStatusLabel"))->text(), "Your e-mail has been sent.");
    for (const QString& line : log.messages()) {
        // The customer's address must not reach the log, not even on success. "anna" is enough to
        // find it, as the typed address begins with it.
        EXPECT_FALSE(line.contains("anna")) << line.toStdString();
    }

    // first() needs a list that is not empty, so the sink must have the message before it is read.
    ASSERT_TRUE(sink_->waitForMessages(1, 2s));
    const mailsink::ReceivedMessage received = sink_->messages().first();
    EXPECT_EQ(received.recipients, QStringList{"anna.maria@mail.example"});
    EXPECT_EQ(received.mailFrom, "kiosk@shop.example");
    const test::ReadMail mail = test::readMail(received.data);
    // The name comes from kShareRows, where SQL doubles the apostrophe: 'Éclat d''Été' is stored
    // as Éclat d'Été.
    EXPECT_EQ(mail.header("subject"), u"Éclat d'Été"_qs);
    ASSERT_NE(mail.part("text/plain"), nullptr);
    EXPECT_EQ(QString::fromUtf8(mail.part("text/plain")->body), u"Merci — see you soon."_qs);
    const test::MailPart* png = mail.part("image/png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(test::headerParameter(png->headers.value("content-disposition"), "filename"), "fragrance.png");
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(png->body, "PNG"));
    // The snapshot is in device pixels: a view of 1024 x 768 at a ratio of 2 would give 2048 x
    // 1536.
    EXPECT_EQ(picture.size(), host->view()->size() * host->view()->devicePixelRatioF());
    EXPECT_FALSE(picture.hasAlphaChannel());
    // The branding picture is 120 x 40, so at a ratio of 1 the point (10, 10) lies in its red and
    // (10, 60) is 20 pixels below its edge, on the blue that ShareHost paints.
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(0xe0, 0x10, 0x10)) << "the branding over the top-left corner";
    EXPECT_EQ(QColor(picture.pixel(10, 60)), QColor(0x20, 0x40, 0x90)) << "the page below it";

    tap(named("mailCancelButton"));  // "Done"
    processEvents(20);
    EXPECT_EQ(host->controller()->mailComposer(), nullptr);
    EXPECT_EQ(named("mailComposerPanel"), nullptr);
}

TEST_F(Sharing, AMessageThatDidNotGoIsShownAsNotSent)
{
    // A case sets either a fault or the server's own reply to the recipient. A 554 for relaying is
    // about the server and not the address, so it gets the general text; a 450 is temporary in
    // SMTP, so the customer is asked to try again later.
    struct Case {
        const char* name;
        mailsink::Fault fault;
        QByteArray recipientReply;
        QString status;
    } const cases[] = {
        {"refused_recipient", mailsink::Fault::RefuseRecipient, {}, "This address was not accepted."},
        {"relay_denied", mailsink::Fault::None, "554 5.7.1 <anna@mail.example>: Relay access denied",
         "Your e-mail could not be sent."},
        {"temporary", mailsink::Fault::None, "450 4.2.1 try again later", "Please try again in a few minutes."},
        {"rejected", mailsink::Fault::RejectMessage, {}, "Your e-mail could not be sent."},
        {"dropped", mailsink::Fault::DropAtData, {}, "Your e-mail could not be sent."},
        {"never_answers", mailsink::Fault::Silent, {}, "Your e-mail could not be sent."},
    };
    for (const Case& c : cases) {
        startSink(c.fault, c.recipientReply);
        ShareHost* host = open(1);
        tapShare(host);
        tap(named("emailButton"));
        MailComposerPanel* composer = host->controller()->mailComposer();
        ASSERT_NE(composer, nullptr) << c.name;
        // One capture for each case, so that "E-mail not sent" has to come from this send and not
        // from an earlier one.
        test::LogCapture log;
        qobject_cast<TextField*>(named("mailRecipientField"))->setText("anna@mail.example");
        tap(named("mailSendButton"));
        // The silent server is the slowest case: startSink() sets a timeout of 1500 ms, well
        // within this wait.
        ASSERT_TRUE(waitUntil([&] { return composer->state() != MailComposerPanel::State::Sending; }, 10000))
            << c.name;
        EXPECT_EQ(composer->state(), MailComposerPanel::State::Failed) << c.name;
        EXPECT_EQ(qobject_cast<QLabel*>(named("mailStatusLabel"))->text(), c.status) << c.name;
        EXPECT_TRUE(named("mailSendButton")->isEnabled()) << c.name << ": a second try is possible";
        EXPECT_TRUE(log.contains("E-mail not sent")) << c.name;
        for (const QString& line : log.messages()) {
            EXPECT_FALSE(line.contains("anna")) << line.toStdString();
        }
        EXPECT_TRUE(sink_->messages().isEmpty()) << c.name;
        // Panel, page and server go in turn, so the next case starts from the same screen with a
        // server and port of its own.
        tap(named("mailCancelButton"));
        navigation_->popViewController(Animated::No);
        processEvents(20);
        sink_.reset();
    }
}

TEST_F(Sharing, WithoutAMailServerTheEmailChoiceOnlyClosesThePopover)
{
    // A null value makes configure() remove the key. The e-mail button is still expected in the
    // popover, as tap() fails on a null widget.
    configure({{"smtp_url", QVariant()}});
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("emailButton"));
    EXPECT_EQ(host->controller()->sharePopOverController(), nullptr);
    EXPECT_EQ(host->controller()->mailComposer(), nullptr);
    EXPECT_EQ(named("mailComposerPanel"), nullptr);
}

TEST_F(Sharing, TheMailPanelStandsAboveTheKeyboardInEveryLanguage)
{
    startSink();
    for (const char* language : {"en", "fr", "nl", "de"}) {
        SCOPED_TRACE(language);
        // Set before the page opens, so that the panel and its keyboard are made in this language.
        // The fragrance itself is still read in English by open().
        LanguageUtil::setUserLanguage(QString::fromLatin1(language));
        ShareHost* host = open(1);
        tapShare(host);
        tap(named("emailButton"));
        MailComposerPanel* composer = host->controller()->mailComposer();
        ASSERT_NE(composer, nullptr);
        Keyboard* keyboard = Keyboard::existingFor(composer);
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(keyboard->isVisible());
        EXPECT_EQ(keyboard->language(), QString::fromLatin1(language));
        const QRect keys = keyboard->frameInHost();
        QWidget* canvas = navigation_->canvas();
        QList<QWidget*> controls{composer->recipientField(), composer->statusLabel()};
        // Takes in whatever buttons the panel has, so one added later is checked without a change
        // here.
        for (QPushButton* button : composer->findChildren<QPushButton*>()) {
            controls.append(button);
        }
        for (QWidget* control : controls) {
            // Both rectangles must be in canvas coordinates to be compared. A control at y 300
            // with a height of 40 ends at 339, so a keyboard from 340 touches it without
            // intersecting.
            const QRect frame(control->mapTo(canvas, QPoint(0, 0)), control->size());
            EXPECT_FALSE(frame.intersects(keys)) << control->objectName().toStdString() << " at "
                                                 << frame.y() << ".." << frame.bottom() << ", keyboard from "
                                                 << keys.y();
        }
        // A tap on Send reaches the button, not the keyboard: nothing typed,
        // so the panel says the address is missing.
        tap(composer->sendButton());
        EXPECT_EQ(composer->state(), MailComposerPanel::State::Failed);
        tap(composer->cancelButton());
        processEvents(20);
        EXPECT_EQ(host->controller()->mailComposer(), nullptr);
        navigation_->popViewController(Animated::No);
        processEvents(20);
    }
    // The language is set for the whole process, so it is put back for the tests that run after
    // this one.
    LanguageUtil::setUserLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace kivo
