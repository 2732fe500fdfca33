// A customer who cannot see the screen has a fragrance's page sent by mail
// with the keypad alone: a language, a search by name typed on the on-screen
// keyboard, the page read out, the mail panel, an address typed key by key,
// the confirmation heard, and home again, in two languages. The mail goes
// to a real SMTP server on loopback, and the message it received is read.
#include "tests/app/KeypadJourney.h"

#include "tests/support/MailReader.h"
#include "tools/mailsink/SmtpSink.h"

#include <QImage>
#include <QSet>

#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono_literals;
using kivo::test::KeypadJourney;
using kivo::test::viewNamed;

// How far two pictures of the same region differ: the mean difference of
// their channels, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull()) {
        return 255;
    }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// The number of different colours in a picture: a photograph has many, a
// blank or a flat fill a handful.
int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            seen.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(seen.size());
}

TEST_F(KeypadJourney, APageSentByMailWithTheKeypadAloneInTwoLanguages)
{
    struct Words {
        const char* language;
        const char* flag;      // the intro's language button
        const char* flagName;  // its spoken name
        const char* start;     // the start button, in the chosen language
        const char* search;    // the search screen's name, as it is announced
        const char* term;      // typed: its first fragrance is stocked, its picture bundled
        const char* keyRole;
        const char* item;      // a list item's role word
        const char* details;   // the details screen's arrival
        const char* share;
        const char* email;
        const char* panel;     // the mail panel's arrival: its title and the address field
        const char* keyboard;
        const char* send;
        const char* sent;
        const char* done;
        const char* home;      // home's arrival, its start
        const char* address;
    } const cases[] = {
        {"en", "language_101", "English", "Get started, button", "Search. ", "tav", "key", ", list item",
         "Fragrance details. View pyramid, button", "Send or print this page, button", "E-mail, button",
         "Send this fragrance by e-mail. Your e-mail address, text field", "Keyboard, select to enter its keys",
         "Send, button", "Your e-mail has been sent.", "Done, button", "Home. MATCH MY FAVOURITE, button",
         "eva@kivo.uk"},
        {"de", "language_103", "Deutsch", "Los geht's, Schaltfläche", "Suche. ", "ro", "Taste", ", Listeneintrag",
         "Duftdetails. Duftpyramide ansehen, Schaltfläche", "Diese Seite senden oder drucken, Schaltfläche",
         "E-Mail, Schaltfläche", "Diesen Duft per E-Mail senden. Ihre E-Mail-Adresse, Textfeld",
         "Tastatur, Auswahl öffnet die Tasten", "Senden, Schaltfläche", "Ihre E-Mail wurde gesendet.",
         "Fertig, Schaltfläche", "Startseite. WIE MEIN LIEBLINGSDUFT, Schaltfläche", "jan.b@kivo.de"},
    };
    for (const Words& w : cases) {
        SCOPED_TRACE(w.language);
        kivo::mailsink::SinkOptions options;
        options.port = 0;
        kivo::mailsink::SmtpSink sink(options);
        QString error;
        const int port = sink.start(error);
        ASSERT_GT(port, 0) << error.toStdString();
        writeConfig(QStringLiteral("<key>smtp_url</key><string>smtp://127.0.0.1:%1</string>"
                                   "<key>smtp_from</key><string>kiosk@shop.example</string>")
                        .arg(port));
        QDir(dir_.filePath("documents")).removeRecursively();
        start();
        const QString lang = QString::fromLatin1(w.language) + "\t";
        const auto said = [&](const char* words) { return lang + QString::fromUtf8(words); };

        // The language, then home and the search by name.
        After a = press("Down");
        EXPECT_EQ(a.focus, "goButton");
        a = pressUntil("Right", "en\t" + QString::fromUtf8(w.flagName) + ", button", 4);
        EXPECT_EQ(a.focus, w.flag);
        press("Return");
        a = pressUntil("Left", said(w.start), 4);
        EXPECT_EQ(a.focus, "goButton");
        a = press("Return");
        EXPECT_EQ(a.screen, "KivoHomeViewController");
        a = press("Return");
        EXPECT_EQ(a.screen, "KivoSearchViewController");
        EXPECT_EQ(a.focus, "searchTextField");
        EXPECT_TRUE(a.spoken.startsWith(said(w.search))) << a.spoken.toStdString();
        a = pressUntilOn("Down", "keyboard", 3);
        EXPECT_EQ(a.spoken, said(w.keyboard));
        a = press("Return");
        EXPECT_EQ(a.focus, "key_1");
        ASSERT_TRUE(typeByKeypad(QString::fromLatin1(w.term), QString::fromUtf8(w.keyRole)));
        EXPECT_EQ(viewNamed(send("dump"), "searchTextField")["text"].toString(), w.term);

        // The first fragrance found, its page, and the page read out.
        const QString fragrance = openFirstResult(w.language, QString::fromUtf8(w.item), a);
        ASSERT_FALSE(fragrance.isEmpty());
        EXPECT_EQ(a.spoken, said(w.details));
        a = press("F2");
        EXPECT_TRUE(a.spoken.contains(". " + fragrance + ". ")) << a.spoken.toStdString();

        // Share, and the mail panel: the ring reaches only the panel and its
        // keyboard, starting on the address field.
        a = pressUntilOn("Up", "shareButtonItem", 2);
        EXPECT_EQ(a.spoken, said(w.share));
        const QRect picture = frameOf(viewNamed(a.dump, "fragranceImageView"));
        const QString shown = dir_.filePath("details.png");
        ASSERT_TRUE(send("screenshot " + shown)["ok"].toBool());
        a = press("Return");
        EXPECT_EQ(a.focus, "emailButton");
        EXPECT_EQ(a.spoken, said(w.email));
        a = press("Return");
        EXPECT_EQ(a.focus, "mailRecipientField");
        EXPECT_EQ(a.spoken, said(w.panel));
        a = press("Up");  // round the panel: its last element is the keyboard
        EXPECT_EQ(a.focus, "keyboard");
        a = press("Up");
        EXPECT_EQ(a.focus, "mailSendButton");
        EXPECT_EQ(a.spoken, said(w.send));
        a = press("Left");
        EXPECT_EQ(a.focus, "mailCancelButton");
        a = pressUntilOn("Down", "keyboard", 3);
        EXPECT_EQ(a.spoken, said(w.keyboard));
        press("Return");
        ASSERT_TRUE(typeByKeypad(QString::fromLatin1(w.address), QString::fromUtf8(w.keyRole)));
        EXPECT_EQ(viewNamed(send("dump"), "mailRecipientField")["text"].toString(), w.address);
        a = press("Escape");
        EXPECT_EQ(a.focus, "keyboard");
        EXPECT_EQ(a.screen, "KivoFragranceDetailsViewController");
        a = press("Up");
        EXPECT_EQ(a.focus, "mailSendButton");
        a = press("Return");

        // The result is spoken as soon as the server has taken the message.
        ASSERT_TRUE(sink.waitForMessages(1, 20s));
        for (int i = 0; i < 100 && !spokenLines().contains(said(w.sent)); ++i) {
            send("wait 50");
        }
        EXPECT_TRUE(spokenLines().contains(said(w.sent))) << spokenLines().join('\n').toStdString();
        a = pressUntilOn("Right", "mailCancelButton", 4);
        EXPECT_EQ(a.spoken, said(w.done));
        a = press("Return");
        EXPECT_TRUE(viewNamed(a.dump, "mailComposerPanel").isEmpty());
        EXPECT_EQ(a.spoken, said(w.details));
        a = pressUntilOn("Up", "homeButton", 2);
        a = press("Return");
        EXPECT_EQ(a.screen, "KivoHomeViewController");
        EXPECT_EQ(a.focus, "matchButton");
        EXPECT_TRUE(a.spoken.startsWith(said(w.home))) << a.spoken.toStdString();
        quit();

        // The message as the server took it: to the address typed, the
        // fragrance's name as its subject, and the page with its picture.
        const kivo::mailsink::ReceivedMessage received = sink.messages().value(0);
        EXPECT_EQ(received.recipients, QStringList{QString::fromLatin1(w.address)});
        const kivo::test::ReadMail mail = kivo::test::readMail(received.data);
        EXPECT_EQ(mail.header("subject"), fragrance);
        const kivo::test::MailPart* png = mail.part("image/png");
        ASSERT_NE(png, nullptr);
        QImage attached;
        ASSERT_TRUE(attached.loadFromData(png->body, "PNG"));
        const QImage screen(shown);
        ASSERT_FALSE(screen.isNull());
        // The attachment is the page below the bar; the fragrance's picture
        // stands in it where the screen showed it.
        const int bar = screen.height() - attached.height();
        EXPECT_EQ(attached.width(), screen.width());
        ASSERT_FALSE(picture.isEmpty());
        const QRect middle = picture.adjusted(picture.width() / 4, picture.height() / 4, -picture.width() / 4,
                                              -picture.height() / 4);
        const QImage there = attached.copy(middle.translated(0, -bar)).convertToFormat(QImage::Format_RGB32);
        const QImage here = screen.copy(middle).convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(meanDifference(there, here), 2.0);
        EXPECT_GT(colours(there), 50);
    }
}

}  // namespace
