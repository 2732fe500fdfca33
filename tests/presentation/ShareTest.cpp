// Sharing a fragrance page on Qt's offscreen platform: the share popover's
// tap sequences, the e-mail panel against a real SMTP server on loopback,
// printing into a PDF, and the QR code read back with a QR reader.
#include "platform/core/Configuration.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Storyboard.h"
#include "app/KivoAppDelegate.h"
#include "platform/ui/Window.h"
#include "presentation/FragranceShareController.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoPyramidViewController.h"
#include "presentation/MailComposerPanel.h"
#include "presentation/PrintPanel.h"
#include "store/FragranceManager.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/MailReader.h"
#include "tools/mailsink/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <zbar.h>

namespace kivo {
namespace {

using namespace std::chrono_literals;

// Fragrance 1 has accents in its name and a product code; 2 has no code.
const char* kShareRows = R"SQL(
INSERT INTO brand (id, name) VALUES (10, 'Maison Lumière');
INSERT INTO fragrance (id, name, brand_id, year, stocked, external_product_id) VALUES
  (1, 'Éclat d''Été', 10, 2001, 1, 'AB 12/3'),
  (2, 'Cedar Noir', 10, 1999, 1, NULL);
INSERT INTO data_update (id, last_update) VALUES (1, 1766266540);
)SQL";

// A screen with the bar's share button wired to a share controller, as the
// details page has it.
class ShareHost : public KivoBaseViewController {
public:
    explicit ShareHost(FragrancePtr fragrance)
        : fragrance_(std::move(fragrance)),
          controller_(new FragranceShareController(this, [this] { return fragrance_; }))
    {
    }
    void share() override { controller_->showShareDialog(); }
    FragranceShareController* controller() const { return controller_; }

protected:
    void viewDidLoad() override
    {
        KivoBaseViewController::viewDidLoad();
        addShareButton();
        view()->setAutoFillBackground(true);
        QPalette palette = view()->palette();
        palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0x90));
        view()->setPalette(palette);
    }

private:
    FragrancePtr fragrance_;
    FragranceShareController* controller_;
};

QStringList readQrCodes(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y) {
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    }
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image frame(static_cast<unsigned>(grey.width()), static_cast<unsigned>(grey.height()), "Y800",
                      pixels.constData(), static_cast<unsigned long>(pixels.size()));
    scanner.scan(frame);
    QStringList texts;
    for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
        texts << QString::fromStdString(symbol->get_data());
    }
    frame.set_data(nullptr, 0);
    return texts;
}

class Sharing : public test::ShellEnvironment {
protected:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
        writeBundleCatalogue(QString::fromUtf8(kShareRows));
        writeTable("en", {{"all.back", "Back"},
                          {"share.email", "E-mail"},
                          {"share.print", "Print"},
                          {"share.phone", "On my phone"},
                          {"mail.send", "Send"},
                          {"mail.invalid_recipient", "Please enter one valid e-mail address."},
                          {"mail.sent", "Your e-mail has been sent."},
                          {"mail.not_sent", "Your e-mail could not be sent."},
                          {"mail.recipient_refused", "This address was not accepted."},
                          {"print.failed", "The page could not be printed."}});
        // The branding picture: a red bar, 120 x 40.
        QImage brand(120, 40, QImage::Format_RGB32);
        brand.fill(QColor(0xe0, 0x10, 0x10));
        ASSERT_TRUE(brand.save(bundleFile("share_brand.png")));
        configure({});
        navigation_ = launch();
        // Taps land on what a customer sees: the window is shown.
        kiosk_->delegate()->window()->show();
        processEvents(20);
        // From the intro to the home screen, as a customer starts.
        QWidget* go = named("goButton");
        ASSERT_NE(go, nullptr);
        tap(go);
        processEvents(50);
    }
    void TearDown() override
    {
        MailComposerPanel::setSettingsOverride({});
        sink_.reset();
        ShellEnvironment::TearDown();
    }

    void configure(const QVariantMap& extra)
    {
        QVariantMap config{{"retailer", "Parfumerie Lys"},
                           {"languages", QVariantList{"en"}},
                           {"share_brand_image", "share_brand"},
                           {"email_link", u"Merci — see you soon."_qs},
                           {"smtp_from", "kiosk@shop.example"},
                           {"product_url", "https://shop.example/p/{code}?from=kiosk"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.value().isNull()) {
                config.remove(it.key());
            } else {
                config.insert(it.key(), it.value());
            }
        }
        writeConfig(config);
    }

    // Starts an SMTP server and points smtp_url at it.
    void startSink(mailsink::Fault fault = mailsink::Fault::None)
    {
        mailsink::SinkOptions options;
        options.port = 0;
        options.fault = fault;
        sink_ = std::make_unique<mailsink::SmtpSink>(options);
        QString error;
        const int port = sink_->start(error);
        ASSERT_GT(port, 0) << error.toStdString();
        configure({{"smtp_url", QStringLiteral("smtp://127.0.0.1:%1").arg(port)}});
        MailComposerPanel::setSettingsOverride([] {
            SmtpSettings settings = SmtpSettings::fromConfiguration();
            settings.transferTimeout = 1500ms;
            return settings;
        });
    }

    ShareHost* open(qint64 fragranceId)
    {
        auto* host = new ShareHost(FragranceManager().findFragrance(fragranceId, QStringLiteral("en")));
        navigation_->pushViewController(host, Animated::No);
        processEvents(20);
        return host;
    }

    // A customer's tap at a canvas point: whatever is on top there gets it.
    void tapAt(const QPoint& point)
    {
        QWidget* canvas = navigation_->canvas();
        QWidget* hit = canvas->childAt(point);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(canvas, point));
        processEvents(20);
    }
    void tap(QWidget* view)
    {
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
        tapAt(view->mapTo(navigation_->canvas(), view->rect().center()));
    }
    void tapShare(ShareHost* host)
    {
        tap(host->shareButtonItem());
    }
    QWidget* named(const QString& name) const
    {
        for (QWidget* w : navigation_->canvas()->findChildren<QWidget*>(name)) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }
    bool popoverShowing(ShareHost* host) const
    {
        Popover* p = host->controller()->sharePopOverController();
        return p != nullptr && p->isShowing();
    }

    NavigationController* navigation_ = nullptr;
    std::unique_ptr<mailsink::SmtpSink> sink_;
};

TEST_F(Sharing, TheShareButtonTogglesThePopoverAndAnOutsideTapClosesIt)
{
    ShareHost* host = open(1);
    tapShare(host);
    EXPECT_TRUE(popoverShowing(host));
    ASSERT_NE(named("emailButton"), nullptr);
    EXPECT_NE(named("printButton"), nullptr);
    EXPECT_EQ(host->controller()->sharePopOverController()->contentSize(), QSize(123, 114));
    tapShare(host);
    EXPECT_FALSE(popoverShowing(host));
    EXPECT_EQ(named("emailButton"), nullptr);
    tapShare(host);
    EXPECT_TRUE(popoverShowing(host));

    // An outside tap closes it; the next share tap opens it at once.
    tapAt(QPoint(300, 500));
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
    EXPECT_EQ(qobject_cast<PrintPanel*>(named("printPanel"))->jobName(),
              FragranceShareController::printJobName(u"Éclat d'Été"_qs));
    EXPECT_TRUE(FragranceShareController::printJobName(u"Éclat d'Été"_qs).endsWith(u" - Éclat d'Été"_qs));

    tapShare(host);
    EXPECT_EQ(host->controller()->printInteractionController(), nullptr);
    EXPECT_EQ(named("printConfirmButton"), nullptr);
    EXPECT_TRUE(popoverShowing(host));

    // An outside tap closes the print panel too.
    tap(named("printButton"));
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
    const QString link = "https://shop.example/p/AB%2012%2F3?from=kiosk";
    EXPECT_EQ(readQrCodes(code->image().toImage()), QStringList{link});
    EXPECT_EQ(readQrCodes(code->grab().toImage()), QStringList{link}) << "as drawn on the screen";
    tapAt(QPoint(100, 600));
    EXPECT_EQ(named("productQrImage"), nullptr);

    // No choice without a product code, or without the shop link.
    navigation_->popViewController(Animated::No);
    ShareHost* noCode = open(2);
    tapShare(noCode);
    EXPECT_NE(named("emailButton"), nullptr);
    EXPECT_EQ(named("phoneButton"), nullptr);
    EXPECT_EQ(noCode->controller()->sharePopOverController()->contentSize(), QSize(123, 76));
    tapShare(noCode);
    configure({{"product_url", QVariant()}});
    navigation_->popViewController(Animated::No);
    tapShare(open(1));
    EXPECT_EQ(named("phoneButton"), nullptr);
}

TEST_F(Sharing, ProductLinksFillTheCodeIn)
{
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

TEST_F(Sharing, AnEmailedPageArrivesWithItsSubjectBodyAndBrandedPicture)
{
    startSink();
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("emailButton"));
    EXPECT_EQ(host->controller()->sharePopOverController(), nullptr);
    auto* composer = host->controller()->mailComposer();
    ASSERT_NE(composer, nullptr);
    auto* field = qobject_cast<TextField*>(named("mailRecipientField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_NE(Keyboard::existingFor(field), nullptr);
    EXPECT_TRUE(Keyboard::existingFor(field)->isVisible());
    // The overlay came off again after the snapshot.
    EXPECT_EQ(host->view()->findChild<QWidget*>("shareBrandImageView"), nullptr);

    // Not one valid address: the panel stays open and says so.
    for (const char* wrong : {"anna", "anna@shop.example, bob@shop.example", "anna@shop.example\nBcc: x@y.example"}) {
        field->setText(QString::fromLatin1(wrong));
        tap(named("mailSendButton"));
        EXPECT_EQ(composer->state(), MailComposerPanel::State::Failed) << wrong;
        EXPECT_EQ(qobject_cast<QLabel*>(named("mailStatusLabel"))->text(), "Please enter one valid e-mail address.");
    }
    EXPECT_EQ(sink_->connections(), 0);

    test::LogCapture log;
    field->clear();
    QTest::keyClicks(field, "anna.maria@mail.example");
    tap(named("mailSendButton"));
    ASSERT_TRUE(waitUntil([&] { return composer->state() != MailComposerPanel::State::Sending; }, 10000));
    EXPECT_EQ(composer->state(), MailComposerPanel::State::Sent);
    EXPECT_EQ(qobject_cast<QLabel*>(named("mailStatusLabel"))->text(), "Your e-mail has been sent.");
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains("anna")) << line.toStdString();
    }

    ASSERT_TRUE(sink_->waitForMessages(1, 2s));
    const mailsink::ReceivedMessage received = sink_->messages().first();
    EXPECT_EQ(received.recipients, QStringList{"anna.maria@mail.example"});
    EXPECT_EQ(received.mailFrom, "kiosk@shop.example");
    const test::ReadMail mail = test::readMail(received.data);
    EXPECT_EQ(mail.header("subject"), u"Éclat d'Été"_qs);
    ASSERT_NE(mail.part("text/plain"), nullptr);
    EXPECT_EQ(QString::fromUtf8(mail.part("text/plain")->body), u"Merci — see you soon."_qs);
    const test::MailPart* png = mail.part("image/png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(test::headerParameter(png->headers.value("content-disposition"), "filename"), "fragrance.png");
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(png->body, "PNG"));
    EXPECT_EQ(picture.size(), host->view()->size() * host->view()->devicePixelRatioF());
    EXPECT_FALSE(picture.hasAlphaChannel());
    EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(0xe0, 0x10, 0x10)) << "the branding over the top-left corner";
    EXPECT_EQ(QColor(picture.pixel(10, 60)), QColor(0x20, 0x40, 0x90)) << "the page below it";

    tap(named("mailCancelButton"));  // "Done"
    processEvents(20);
    EXPECT_EQ(host->controller()->mailComposer(), nullptr);
    EXPECT_EQ(named("mailComposerPanel"), nullptr);
}

TEST_F(Sharing, AMessageThatDidNotGoIsShownAsNotSent)
{
    struct Case {
        const char* name;
        mailsink::Fault fault;
        QString status;
    } const cases[] = {
        {"refused_recipient", mailsink::Fault::RefuseRecipient, "This address was not accepted."},
        {"rejected", mailsink::Fault::RejectMessage, "Your e-mail could not be sent."},
        {"dropped", mailsink::Fault::DropAtData, "Your e-mail could not be sent."},
        {"never_answers", mailsink::Fault::Silent, "Your e-mail could not be sent."},
    };
    for (const Case& c : cases) {
        startSink(c.fault);
        ShareHost* host = open(1);
        tapShare(host);
        tap(named("emailButton"));
        MailComposerPanel* composer = host->controller()->mailComposer();
        ASSERT_NE(composer, nullptr) << c.name;
        test::LogCapture log;
        qobject_cast<TextField*>(named("mailRecipientField"))->setText("anna@mail.example");
        tap(named("mailSendButton"));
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
        tap(named("mailCancelButton"));
        navigation_->popViewController(Animated::No);
        processEvents(20);
        sink_.reset();
    }
}

TEST_F(Sharing, WithoutAMailServerTheEmailChoiceOnlyClosesThePopover)
{
    configure({{"smtp_url", QVariant()}});
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("emailButton"));
    EXPECT_EQ(host->controller()->sharePopOverController(), nullptr);
    EXPECT_EQ(host->controller()->mailComposer(), nullptr);
    EXPECT_EQ(named("mailComposerPanel"), nullptr);
}

TEST_F(Sharing, PrintingWritesOnePageUnderTheJobNameOrSaysWhyNot)
{
    configure({{"printer", "prints/page.pdf"}});
    ShareHost* host = open(1);
    tapShare(host);
    tap(named("printButton"));
    tap(named("printConfirmButton"));
    EXPECT_EQ(host->controller()->printInteractionController(), nullptr);
    EXPECT_EQ(named("printConfirmButton"), nullptr);
    QFile pdf(documentsFile("prints/page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?![s])")), 1);
    // The title is the job name, as UTF-16 in the PDF's information.
    const QString jobName = FragranceShareController::printJobName(u"Éclat d'Été"_qs);
    QByteArray utf16 = "\xfe\xff";
    for (QChar c : jobName) {
        utf16 += static_cast<char>(c.unicode() >> 8);
        utf16 += static_cast<char>(c.unicode() & 0xff);
    }
    QByteArray escaped;
    for (char c : utf16) {
        if (c == '(' || c == ')' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    EXPECT_TRUE(bytes.contains(escaped)) << "the PDF's title is the job name";

    configure({{"printer", "no-such-printer-kivo"}});
    tapShare(host);
    tap(named("printButton"));
    test::LogCapture log;
    tap(named("printConfirmButton"));
    EXPECT_NE(host->controller()->printInteractionController(), nullptr) << "the panel stays open";
    EXPECT_EQ(qobject_cast<QLabel*>(named("printStatusLabel"))->text(), "The page could not be printed.");
    EXPECT_TRUE(log.contains("Print failed"));
}

TEST_F(Sharing, PanelsGoWithThePageThatOpenedThem)
{
    for (const char* choice : {"", "printButton", "phoneButton"}) {
        ShareHost* host = open(1);
        tapShare(host);
        if (*choice != '\0') {
            tap(named(QString::fromLatin1(choice)));
        }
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
    auto details = Storyboard::named(QStringLiteral("Storyboard"))
                       ->instantiate<KivoFragranceDetailsViewController>(KivoFragranceDetailsViewController::kIdentifier);
    ASSERT_NE(details, nullptr);
    details->setFragrance(FragranceManager().findFragrance(1, QStringLiteral("en")));
    KivoFragranceDetailsViewController* page = details.get();
    navigation_->pushViewController(std::move(details), Animated::No);
    processEvents(50);
    tap(page->shareButtonItem());
    EXPECT_NE(named("emailButton"), nullptr);
    tap(page->shareButtonItem());
    EXPECT_EQ(named("emailButton"), nullptr);

    page->showPyramid();
    processEvents(20);
    tap(named("pyramidPageButton"));
    processEvents(50);
    auto* pyramid = qobject_cast<KivoPyramidViewController*>(navigation_->topViewController());
    ASSERT_NE(pyramid, nullptr);
    ASSERT_NE(pyramid->fragrance(), nullptr);
    EXPECT_EQ(pyramid->fragrance()->fragranceId, 1);
}

}  // namespace
}  // namespace kivo
