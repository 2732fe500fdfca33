// Sharing a fragrance page on Qt's offscreen platform: the share popover's
// tap sequences, printing into a PDF, and the QR code read back with a QR reader.
#include "tests/platform/ui/CupsServer.h"
#include "tests/platform/ui/PrintedPage.h"
#include "tests/presentation/ShareFixture.h"


namespace kivo {
namespace {

using namespace std::chrono_literals;
using test::readQrCodes;
using test::ShareHost;
using test::Sharing;

// Two ways to close are checked, the share button and a tap elsewhere, and after each one the next
// share tap must open the popover again.
TEST_F(Sharing, TheShareButtonTogglesThePopoverAndAnOutsideTapClosesIt)
{
    ShareHost* host = open(1);
    tapShare(host);
    EXPECT_TRUE(popoverShowing(host));
    ASSERT_NE(named("emailButton"), nullptr);
    EXPECT_NE(named("printButton"), nullptr);
    // Three choices at 38 points each make 114. The popover without the phone choice, further
    // down, is 76 high for two.
    EXPECT_EQ(host->controller()->sharePopOverController()->contentSize(), QSize(123, 114));
    tapShare(host);
    // One tap may only close the popover. If it counted both as an outside tap and as a press of
    // the button, the popover would be open again here.
    EXPECT_FALSE(popoverShowing(host));
    EXPECT_EQ(named("emailButton"), nullptr);
    tapShare(host);
    EXPECT_TRUE(popoverShowing(host));

    // An outside tap closes it; the next share tap opens it at once.
    tapAt(QPoint(300, 500));
    // Stricter than popoverShowing(), which is also false for a popover that is merely hidden: the
    // controller must have let go of it.
    EXPECT_EQ(host->controller()->sharePopOverController(), nullptr);
    EXPECT_EQ(named("popoverOverlay"), nullptr);
    tapShare(host);
    EXPECT_TRUE(popoverShowing(host));
}

TEST_F(Sharing, ShareWhileThePrintPanelShowsClosesItAndOpensThePopover)
{
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("printButton"));
    EXPECT_EQ(host->controller()->sharePopOverController(), nullptr);
    ASSERT_NE(host->controller()->printInteractionController(), nullptr);
    ASSERT_NE(named("printConfirmButton"), nullptr);
    // The panel must carry the name that the static printJobName() makes, since the PDF test looks
    // for the same name in the printed file.
    EXPECT_EQ(qobject_cast<PrintPanel*>(named("printPanel"))->jobName(),
              FragranceShareController::printJobName(u"Éclat d'Été"_qs));
    // Only the ending is fixed here, the separator and the fragrance's name; what stands before
    // them is left open.
    EXPECT_TRUE(FragranceShareController::printJobName(u"Éclat d'Été"_qs).endsWith(u" - Éclat d'Été"_qs));

    tapShare(host);
    EXPECT_EQ(host->controller()->printInteractionController(), nullptr);
    EXPECT_EQ(named("printConfirmButton"), nullptr);
    EXPECT_TRUE(popoverShowing(host));

    // An outside tap closes the print panel too.
    tap(named("printButton"));
    // Shows that the panel really opened again; otherwise the null checks after the outside tap
    // would pass without testing anything.
    ASSERT_NE(named("printCancelButton"), nullptr);
    tapAt(QPoint(200, 600));
    EXPECT_EQ(host->controller()->printInteractionController(), nullptr);
    EXPECT_EQ(named("printCancelButton"), nullptr);
}

TEST_F(Sharing, ThePhoneChoiceShowsAQrCodeOfTheShopLink)
{
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("phoneButton"));
    auto* code = qobject_cast<ImageView*>(named("productQrImage"));
    ASSERT_NE(code, nullptr);
    EXPECT_GE(code->width(), 360);
    // The stored code is "AB 12/3". The space becomes %20 and the slash %2F, so the code stays one
    // segment of the path and does not split into two.
    const QString link = "https://shop.example/p/AB%2012%2F3?from=kiosk";
    // Read twice: first from the image as it was made, then from the widget as painted, where
    // scaling could still spoil the code.
    EXPECT_EQ(readQrCodes(code->image().toImage()), QStringList{link});
    EXPECT_EQ(readQrCodes(code->grab().toImage()), QStringList{link}) << "as drawn on the screen";
    tapAt(QPoint(100, 600));
    EXPECT_EQ(named("productQrImage"), nullptr);

    // No choice without a product code, or without the shop link.
    navigation_->popViewController(Animated::No);
    // Fragrance 2 has NULL as its product code, while the shop link is still configured.
    ShareHost* noCode = open(2);
    tapShare(noCode);
    // Shows that the popover is open, so the missing phone button means the choice was left out.
    EXPECT_NE(named("emailButton"), nullptr);
    EXPECT_EQ(named("phoneButton"), nullptr);
    EXPECT_EQ(noCode->controller()->sharePopOverController()->contentSize(), QSize(123, 76));
    tapShare(noCode);
    // Now the other way round: fragrance 1 has a code, so only the removed shop link can take the
    // choice away.
    configure({{"product_url", QVariant()}});
    navigation_->popViewController(Animated::No);
    tapShare(open(1));
    EXPECT_EQ(named("phoneButton"), nullptr);
}

TEST_F(Sharing, ProductLinksFillTheCodeIn)
{
    // The code is escaped as UTF-8 bytes, so É becomes %C3%89, and & and = become %26 and %3D so
    // that they cannot start a new query parameter. A blank code, or a pattern without {code},
    // gives an empty link rather than one that leads to no particular product.
    struct Case {
        const char* pattern;
        QString code;
        QString link;
    } const cases[] = {
        {"https://shop.example/p/{code}", "12345", "https://shop.example/p/12345"},
        {"https://shop.example/find?code={code}&src=kiosk", "A&B=1", "https://shop.example/find?code=A%26B%3D1&src=kiosk"},
        {"https://shop.example/p/{code}", u"Été 1"_qs, "https://shop.example/p/%C3%89t%C3%A9%201"},
        {"https://shop.example/p/{code}", "  ", ""},
        {"https://shop.example/p/{code}", QString(), ""},
        {"https://shop.example/p/", "12345", ""},
        {"", "12345", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FragranceShareController::productLink(QString::fromUtf8(c.pattern), c.code), c.link) << c.pattern;
    }
}

TEST_F(Sharing, PrintingWritesOnePageUnderTheJobNameOrSaysWhyNot)
{
    // A printer value that names a PDF prints into that file under the documents folder, so the
    // result can be read back without a printer.
    configure({{"printer", "prints/page.pdf"}});
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("printButton"));
    tap(named("printConfirmButton"));
    // After a successful print the panel closes by itself; the failed one below must leave it
    // open.
    EXPECT_EQ(host->controller()->printInteractionController(), nullptr);
    EXPECT_EQ(named("printConfirmButton"), nullptr);
    QFile pdf(documentsFile("prints/page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Counts page objects. The lookahead leaves out "/Type /Pages", the node that groups them, and
    // Latin-1 turns each byte into one character, so binary data in the file does no harm.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?![s])")), 1);
    // The title is the job name, as UTF-16 in the PDF's information.
    const QString jobName = FragranceShareController::printJobName(u"Éclat d'Été"_qs);
    // PDF marks a UTF-16 text string by the bytes FE FF, high byte first. É, U+00C9, follows as 00
    // C9.
    QByteArray utf16 = "\xfe\xff";
    for (QChar c : jobName) {
        utf16 += static_cast<char>(c.unicode() >> 8);
        utf16 += static_cast<char>(c.unicode() & 0xff);
    }
    QByteArray escaped;
    for (char c : utf16) {
        // Brackets and backslashes are escaped inside a PDF string in brackets, so the expected
        // bytes need the same treatment to be found.
        if (c == '(' || c == ')' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    EXPECT_TRUE(bytes.contains(escaped)) << "the PDF's title is the job name";
    // The page is drawn for paper: at least 200 pixels an inch, not a
    // screenshot of about 90.
    EXPECT_GE(test::pictureResolution(documentsFile("prints/page.pdf")), 200);

    // The page stays open while the printer changes, so the next print has to use the new setting
    // and not one kept from the first.
    configure({{"printer", "no-such-printer-kivo"}});
    tapShare(host);
    tap(named("printButton"));
    test::LogCapture log;
    tap(named("printConfirmButton"));
    EXPECT_NE(host->controller()->printInteractionController(), nullptr) << "the panel stays open";
    EXPECT_EQ(qobject_cast<QLabel*>(named("printStatusLabel"))->text(), "The page could not be printed.");
    EXPECT_TRUE(log.contains("Print failed"));
}

TEST_F(Sharing, AStoppedDefaultPrinterIsOfferedFirstAndReportedAsNotPrinted)
{
    test::CupsServer cups;
    // Without a CUPS server that runs on this machine the test is skipped, not failed.
    if (!cups.isRunning()) {
        GTEST_SKIP() << cups.failure().toStdString();
    }
    // Alpha sorts before Counter, so choosing the default can be told apart from simply taking the
    // first queue.
    for (const char* queue : {"Alpha", "Counter"}) {
        ASSERT_TRUE(cups.addQueue(queue)) << cups.failure().toStdString();
    }
    ASSERT_TRUE(cups.run("lpadmin", {"-h", cups.address(), "-d", "Counter"})) << cups.failure().toStdString();
    // A stopped queue still accepts jobs, so a job handed over is no proof of a printed page. The
    // reason given here is looked for in the log below.
    ASSERT_TRUE(cups.run("cupsdisable", {"-h", cups.address(), "-r", "paper jam", "Counter"}))
        << cups.failure().toStdString();
    // With no printer configured, the choice is left to the panel and the server's default.
    configure({{"printer", QVariant()}});
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("printButton"));
    EXPECT_EQ(qobject_cast<PrintPanel*>(named("printPanel"))->selectedPrinter(), "Counter")
        << "the server's default, not the alphabetically first queue";
    test::LogCapture log;
    tap(named("printConfirmButton"));
    EXPECT_NE(host->controller()->printInteractionController(), nullptr) << "the panel stays open";
    EXPECT_EQ(qobject_cast<QLabel*>(named("printStatusLabel"))->text(), "The page could not be printed.");
    EXPECT_TRUE(log.contains("paper jam"));
    EXPECT_FALSE(log.contains("Printed:"));
}

TEST_F(Sharing, PanelsGoWithThePageThatOpenedThem)
{
    // The empty string stands for the popover alone, with no choice tapped.
    for (const char* choice : {"", "printButton", "phoneButton"}) {
        ShareHost* host = open(1);
        tapShare(host);
        if (*choice != '\0') {
            tap(named(QString::fromLatin1(choice)));
        }
        // Each of the three must have put its overlay up first, or finding none afterwards would
        // prove nothing.
        ASSERT_NE(named("popoverOverlay"), nullptr) << choice;
        // Home, as the kiosk timeout does it: nothing of the page stays on the canvas.
        host->redirectToHome();
        processEvents(50);
        EXPECT_EQ(named("popoverOverlay"), nullptr) << choice;
        EXPECT_EQ(named("popoverView"), nullptr) << choice;
    }
}

TEST_F(Sharing, TheDetailsPageSharesAndOpensThePyramidPage)
{
    KivoFragranceDetailsViewController* page = openDetails(1);
    ASSERT_NE(page, nullptr);
    // The same toggle as on ShareHost, here on the real page made from the storyboard.
    tap(page->shareButtonItem());
    EXPECT_NE(named("emailButton"), nullptr);
    tap(page->shareButtonItem());
    EXPECT_EQ(named("emailButton"), nullptr);

    // The button to the pyramid page has to be visible before tap() accepts it, so the panel is
    // opened first.
    page->showPyramid();
    processEvents(20);
    tap(named("pyramidPageButton"));
    processEvents(50);
    auto* pyramid = qobject_cast<KivoPyramidViewController*>(navigation_->topViewController());
    ASSERT_NE(pyramid, nullptr);
    ASSERT_NE(pyramid->fragrance(), nullptr);
    EXPECT_EQ(pyramid->fragrance()->fragranceId, 1);
}

// E-mail and print take a snapshot of the details page while its bottle panel
// shows; the pyramid panel opened after the panel closes lists every note.
TEST_F(Sharing, AfterASnapshotThePyramidPanelShowsEveryNote)
{
    // Only needed so that the e-mail choice opens its panel; both panels are cancelled and nothing
    // is sent.
    startSink();
    const struct {
        const char* choice;
        const char* close;
    } cases[] = {{"emailButton", "mailCancelButton"}, {"printButton", "printCancelButton"}};
    for (const auto& sharing : cases) {
        KivoFragranceDetailsViewController* page = openDetails(1);
        ASSERT_NE(page, nullptr);
        tap(page->shareButtonItem());
        tap(named(sharing.choice));
        processEvents(50);
        tap(named(sharing.close));
        processEvents(50);
        tap(named("viewPyramidButton"));
        processEvents(20);

        TableView* list = page->pyramidTableView();
        ASSERT_TRUE(list->isVisible()) << sharing.choice;
        // Fragrance 1 has three top notes in kShareRows: Bergamot, Neroli and Mandarin.
        ASSERT_EQ(list->numberOfRowsInSection(0), 3) << sharing.choice;
        QWidget* canvas = navigation_->canvas();
        // Grabbed from the canvas and not from the list, so that anything left lying over the list
        // shows in the picture too.
        const QImage picture = canvas->grab(QRect(list->mapTo(canvas, QPoint()), list->size())).toImage();
        for (int row = 0; row < 3; ++row) {
            // The note's light letters on the panel's dark ground.
            const QRect frame = list->rectForItem(IndexPath::forRow(row, 0)).toRect().adjusted(0, 4, 0, -4);
            // One light pixel is enough for a row. Lightness runs from 0 to 255, so a row that
            // shows only the dark ground stays below 160 and fails.
            bool ink = false;
            for (int y = frame.top(); y <= frame.bottom() && !ink; ++y) {
                for (int x = frame.left(); x <= frame.right() && !ink; ++x) {
                    ink = QColor(picture.pixel(x, y)).lightness() > 160;
                }
            }
            EXPECT_TRUE(ink) << sharing.choice << ": row " << row;
        }
        navigation_->popViewController(Animated::No);
        processEvents(20);
    }
}

}  // namespace
}  // namespace kivo
