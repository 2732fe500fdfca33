#include "presentation/ShareScreens.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/FragranceShareController.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoPyramidViewController.h"
#include "screenbase/TourScreen.h"
#include "screenbase/TourStops.h"
#include "store/FragranceManager.h"

#include <QPushButton>

namespace kivo {

namespace {

// A fragrance worth showing in the tour: the first of the catalogue's first
// ids that has a pronunciation and a shop product code, else the first there is.
FragrancePtr tourFragrance()
{
    FragranceManager fragrances;
    FragrancePtr first;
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
KivoFragranceDetailsViewController* openDetails(NavigationController* navigation)
{
    const FragrancePtr fragrance = tourFragrance();
    if (!fragrance) {
        return nullptr;
    }
    return openTourScreen<KivoFragranceDetailsViewController>(navigation, Routes::fragranceDetails, fragrance);
}

// The details page with its share popover open, then `choice` tapped in it
// (none: the popover itself).
bool openShareChoice(NavigationController* navigation, const char* choice)
{
    KivoFragranceDetailsViewController* screen = openDetails(navigation);
    if (screen == nullptr || screen->shareButtonItem() == nullptr) {
        return false;
    }
    screen->shareButtonItem()->click();
    if (choice == nullptr) {
        return true;
    }
    auto* button = navigation->canvas()->findChild<QPushButton*>(QLatin1String(choice));
    if (button == nullptr) {
        return false;
    }
    button->click();
    return true;
}

}  // namespace

void registerShareScreens(Storyboard* storyboard)
{
    storyboard->registerScreen<KivoPyramidViewController>(QStringLiteral("pyramid_view"));
    storyboard->registerSegue(Routes::pyramid.name(), QStringLiteral("pyramid_view"));

    TourStops::add(QStringLiteral("pyramid"), [](NavigationController* navigation) {
        const FragrancePtr fragrance = tourFragrance();
        return fragrance && openTourScreen<KivoPyramidViewController>(navigation, Routes::pyramid, fragrance);
    });
    TourStops::add(QStringLiteral("share"), [](NavigationController* navigation) {
        return openShareChoice(navigation, nullptr);
    });
    TourStops::add(QStringLiteral("share-mail"), [](NavigationController* navigation) {
        return FragranceShareController::canSendMail() && openShareChoice(navigation, "emailButton");
    });
    TourStops::add(QStringLiteral("share-print"), [](NavigationController* navigation) {
        return openShareChoice(navigation, "printButton");
    });
    TourStops::add(QStringLiteral("share-phone"), [](NavigationController* navigation) {
        return openShareChoice(navigation, "phoneButton");
    });
}

}  // namespace kivo
