// The share tests' fixture: a catalogue with a fragrance whose name has accents,
// a screen that hosts the share controller, a loopback SMTP sink, and a QR
// reader for the code on the phone panel.
#pragma once

#include "platform/core/Configuration.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Storyboard.h"
#include "shell/KivoAppDelegate.h"
#include "platform/ui/Window.h"
#include "presentation/FragranceShareController.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoPyramidViewController.h"
#include "presentation/MailComposerPanel.h"
#include "presentation/PrintPanel.h"
#include "store/FragranceManager.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/MailReader.h"
#include "tests/support/QrReader.h"
#include "tools/mailsink/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>


namespace kivo::test {

using namespace std::chrono_literals;

// Fragrance 1 has accents in its name, a product code, a story, a picture
// (eclat.jpg, which a test puts in the bundle), three top notes and
// fragrance 2 as its suggestion; 2 has no code.
inline const char* kShareRows = R"SQL(
INSERT INTO brand (id, name) VALUES (10, 'Maison Lumière');
INSERT INTO family (id, name) VALUES (2, 'Soft Floral');
INSERT INTO story (id, story) VALUES (7, 'Orange blossom on a summer terrace, warm and bright.');
INSERT INTO fragrance (id, name, brand_id, year, stocked, external_product_id, show_notes, gender_id, family_id, story_id, large_image) VALUES
  (1, 'Éclat d''Été', 10, 2001, 1, 'AB 12/3', 1, 1, 2, 7, 'eclat.jpg'),
  (2, 'Cedar Noir', 10, 1999, 1, NULL, 0, 2, NULL, NULL, NULL);
INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id, line, priority, gender) VALUES (1, 2, 1, 1, 1);
INSERT INTO note_consolidated (id, name) VALUES (300, 'Bergamot'), (301, 'Neroli'), (302, 'Mandarin');
INSERT INTO pyramid (id, name, note_consolidated_id) VALUES (100, 'Bergamot', 300), (101, 'Neroli', 301), (102, 'Mandarin', 302);
INSERT INTO pyramid_fragrance_link (pyramid_id, pyramid_type_id, fragrance_id) VALUES (100, 1, 1), (101, 1, 1), (102, 1, 1);
INSERT INTO data_update (id, last_update) VALUES (1, 1766266540);
)SQL";

// A screen with the bar's share button wired to a share controller, as the
// details page has it.
class ShareHost : public KivoBaseViewController {
public:
    ShareHost(KioskServices& services, FragrancePtr fragrance)
        : KivoBaseViewController(services),
          fragrance_(std::move(fragrance)),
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

class Sharing : public ShellEnvironment {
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
                          {"mail.try_later", "Please try again in a few minutes."},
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
    void startSink(mailsink::Fault fault = mailsink::Fault::None, const QByteArray& recipientReply = {})
    {
        mailsink::SinkOptions options;
        options.port = 0;
        options.fault = fault;
        options.recipientReply = recipientReply;
        sink_ = std::make_unique<mailsink::SmtpSink>(options);
        QString error;
        const int port = sink_->start(error);
        ASSERT_GT(port, 0) << error.toStdString();
        configure({{"smtp_url", QStringLiteral("smtp://127.0.0.1:%1").arg(port)}});
        services().setMailTimeouts(SmtpSettings().connectTimeout, 1500ms);
    }

    ShareHost* open(qint64 fragranceId)
    {
        auto* host = new ShareHost(services(), FragranceManager().findFragrance(fragranceId, QStringLiteral("en")));
        navigation_->pushViewController(host, Animated::No);
        processEvents(20);
        return host;
    }

    // The details page of a fragrance, pushed as the product-code link does.
    KivoFragranceDetailsViewController* openDetails(qint64 fragranceId)
    {
        auto details = services().storyboard().instantiate<KivoFragranceDetailsViewController>(
            KivoFragranceDetailsViewController::kIdentifier);
        if (!details) {
            return nullptr;
        }
        details->setFragrance(FragranceManager().findFragrance(fragranceId, QStringLiteral("en")));
        KivoFragranceDetailsViewController* page = details.get();
        navigation_->pushViewController(std::move(details), Animated::No);
        processEvents(50);
        return page;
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

}  // namespace kivo::test
