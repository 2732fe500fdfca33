#pragma once

// A private kiosk for the shell's screen tests: a bundle with a small
// catalogue, a configuration and string tables in English and French, and
// helpers to make and launch the kiosk (its services hold every screen) and
// let its event loop run.
#include "shell/KioskApplication.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoBaseViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace kivo::test {

// Fragrances: 1 "Rose Absolue" (female, new, product 12345-A), 2 "Cedar Noir"
// (male, online only, product B-7), 3 "Citrus Vert" (shared, both flags, no
// product id); brands 10 "Maison Lumière" and 11 "Atelier Nord".
inline const char* kShellCatalogueRows = R"SQL(
INSERT INTO brand (id, name) VALUES (10, 'Maison Lumière'), (11, 'Atelier Nord');
INSERT INTO fragrance (id, name, brand_id, gender_id, large_image, stocked, external_product_id, fr_name, new, online_only, de_name)
  VALUES (1, 'Rose Absolue', 10, 1, 'rose.jpg', 1, '12345-A', 'Rose Absolue FR', 1, 0, NULL),
         (2, 'Cedar Noir', 11, 2, 'cedar.jpg', 1, 'B-7', 'Cèdre Noir', 0, 1, NULL),
         (3, 'Citrus Vert', 10, 3, 'citrus.jpg', 1, NULL, 'Agrumes Verts', 1, 1, NULL);
INSERT INTO data_update (id, last_update) VALUES (1, 1766266540);
INSERT INTO client_profile (id, name, createdon) VALUES (1, 'Demo', '2026-12-01 09:30');
)SQL";

class ShellEnvironment : public ScratchEnvironment {
protected:
    void SetUp() override
    {
        ScratchEnvironment::SetUp();
        writeBundleCatalogue(QString::fromUtf8(kShellCatalogueRows));
        writeConfig({{"retailer", "Parfumerie Lys"}, {"languages", QVariantList{"en", "fr"}}});
        writeTable("en", {{"all.back", "Back"},
                          {"intro.title", "WELCOME TO %@"},
                          {"intro.body", "Find the fragrance that suits you."},
                          {"intro.get_started", "Get started"},
                          {"intro.brought_to_you", "© %d Kivo"},
                          {"home.match_my_favourite.title", "MATCH MY FAVOURITE"},
                          {"fragrance.new_fragrance", "New"},
                          {"fragrance.online_only", "Online only"}});
        writeTable("fr", {{"all.back", "Retour"},
                          {"intro.title", "BIENVENUE CHEZ %@"},
                          {"intro.body", "Trouvez le parfum qui vous ressemble."},
                          {"intro.get_started", "Commencer"},
                          {"intro.brought_to_you", "© %d Kivo France"},
                          {"home.match_my_favourite.title", "MON PARFUM PRÉFÉRÉ"},
                          {"fragrance.new_fragrance", "Nouveau"},
                          {"fragrance.online_only", "En ligne"}});
        UserDefaults::standard().setObject(UserDefaults::kLanguagesKey, QStringList{"en"});
        Bundle::captureStartupLanguage();
    }

    void TearDown() override
    {
        while (Alert* alert = Alert::current()) {
            alert->dismiss();
        }
        kiosk_.reset();
        processEvents(0);
        ScratchEnvironment::TearDown();
    }

    void writeConfig(const QVariantMap& config)
    {
        ASSERT_TRUE(PropertyList::writeFileAtomically(bundleFile("perfume-config.plist"), config));
        Configuration::resetShared();
        if (kiosk_) {
            kiosk_->services().setConfiguration(Configuration::load());
        }
    }

    // Compiles a string table into the bundle's language folder.
    void writeTable(const QString& code, const QList<std::pair<QString, QString>>& entries)
    {
        test::writeStringTable(scratch_.filePath(code + QStringLiteral(".ts")),
                               bundleFile(QStringLiteral("%1.lproj/Localizable.qm").arg(code)), entries);
    }

    // The kiosk, made when missing (not launched): its services hold every
    // screen, so a test adds its own screens there before it launches.
    KioskApplication& kiosk()
    {
        if (!kiosk_) {
            kiosk_ = std::make_unique<KioskApplication>(KioskOptions());
        }
        return *kiosk_;
    }
    KioskServices& services() { return kiosk().services(); }

    // Launches the kiosk: the delegate's sequence and the intro screen. A
    // kiosk launched before is replaced by a new one.
    NavigationController* launch()
    {
        if (kiosk_ && kiosk_->navigationController() != nullptr) {
            kiosk_.reset();
        }
        kiosk().launch(true);
        kiosk_->navigationController()->setAnimations(Animated::No);
        processEvents(0);
        return kiosk_->navigationController();
    }

    static void processEvents(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (clock.elapsed() < ms);
    }

    // Runs the event loop until `done` holds, at most `ms`.
    static bool waitUntil(const std::function<bool()>& done, int ms = 2000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

    std::unique_ptr<KioskApplication> kiosk_;
};

}  // namespace kivo::test
