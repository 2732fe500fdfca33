/*
 * Registers the pyramid screen and the tour stops around sharing a fragrance. Each stop picks its
 * fragrance when it is opened, and the share stops then work the details page through its real
 * buttons: they open the popover and, for mail, print and phone, click a choice in it. A stop
 * returns false when a part it needs is absent.
 */
#include "presentation/ShareScreens.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/FragranceShareController.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoPyramidViewController.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TourScreen.h"

#include <QPushButton>

namespace kivo {

namespace {

// A fragrance worth showing in the tour: the first of the catalogue's first
// ids that has a pronunciation and a shop product code, else the first there is.
FragrancePtr tourFragrance(CatalogueServices& catalogue)
{
    FragranceManager& fragrances = catalogue.fragrances;
    FragrancePtr first;
    // Ids that find nothing or an unstocked fragrance are skipped. If id 3 is stocked but has no
    // pronunciation and id 7 has both texts, 7 is returned; if no id up to 200 has both, the
    // result is 3. It is null when none of them is stocked.
    for (qint64 id = 1; id <= 200; ++id) {
        FragrancePtr fragrance = fragrances.findFragrance(id, LanguageUtil::userLanguage());
        if (!fragrance || !fragrance->stocked) {
            continue;
        }
        if (!first) {
            first = fragrance;
        }
        if (!fragrance->phonetic.isEmpty() && !fragrance->externalProductId.isEmpty()) {
            return fragrance;
        }
    }
    return first;
}

// The details page of the tour's fragrance, pushed from the home screen.
KivoFragranceDetailsViewController* openDetails(KioskServices& services, NavigationController* navigation)
{
    const FragrancePtr fragrance = tourFragrance(services.catalogue());
    if (!fragrance) {
        return nullptr;
    }
    return openTourScreen<KivoFragranceDetailsViewController>(
        &services.storyboard(), navigation, KivoFragranceDetailsViewController::kIdentifier,
        [&fragrance](KivoFragranceDetailsViewController& details) { details.setFragrance(fragrance); });
}

// The details page with its share popover open, then `choice` tapped in it
// (none: the popover itself).
bool openShareChoice(KioskServices& services, NavigationController* navigation, const char* choice)
{
    KivoFragranceDetailsViewController* screen = openDetails(services, navigation);
    if (screen == nullptr || screen->shareButtonItem() == nullptr) {
        return false;
    }
    // click() runs the connected handlers before it returns, so the popover's buttons can be
    // looked up straight afterwards.
    screen->shareButtonItem()->click();
    if (choice == nullptr) {
        return true;
    }
    // The search covers the whole canvas by object name, so the button need not be a child of the
    // details page.
    auto* button = navigation->canvas()->findChild<QPushButton*>(QLatin1String(choice));
    if (button == nullptr) {
        // The details page stays open here; false just tells the tour that the choice was not
        // reached.
        return false;
    }
    button->click();
    return true;
}

}  // namespace

void registerShareScreens(KioskServices& services)
{
    services.registerScreen<KivoPyramidViewController>(QStringLiteral("pyramid_view"));
    services.storyboard().registerSegue(QStringLiteral("view_pyramid_segue"), QStringLiteral("pyramid_view"));

    // The lambdas below hold the services by reference, so the services must outlive the stops.
    services.tourStops().add(QStringLiteral("pyramid"), [&services](NavigationController* navigation) {
        const FragrancePtr fragrance = tourFragrance(services.catalogue());
        // Without a fragrance the right-hand side is not evaluated, so no empty pyramid page is
        // opened.
        return fragrance && openTourScreen<KivoPyramidViewController>(
                                &services.storyboard(), navigation, QStringLiteral("pyramid_view"),
                                [&fragrance](KivoPyramidViewController& screen) { screen.setFragrance(fragrance); });
    });
    services.tourStops().add(QStringLiteral("share"), [&services](NavigationController* navigation) {
        return openShareChoice(services, navigation, nullptr);
    });
    services.tourStops().add(QStringLiteral("share-mail"), [&services](NavigationController* navigation) {
        // Checked first, so that a kiosk that cannot send mail reports false without opening the
        // details page.
        return FragranceShareController::canSendMail(services.configuration()) &&
               openShareChoice(services, navigation, "emailButton");
    });
    services.tourStops().add(QStringLiteral("share-print"), [&services](NavigationController* navigation) {
        return openShareChoice(services, navigation, "printButton");
    });
    services.tourStops().add(QStringLiteral("share-phone"), [&services](NavigationController* navigation) {
        return openShareChoice(services, navigation, "phoneButton");
    });
}

}  // namespace kivo
