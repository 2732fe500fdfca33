#include "presentation/PresentationScreens.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoNotStockedViewController.h"
#include "presentation/NotStockedTour.h"
#include "presentation/ShareScreens.h"
#include "screenbase/TourStops.h"
#include "store/FragranceManager.h"
#include "store/RecommendationManager.h"

#include <QScrollBar>

namespace kivo {

namespace {

// The first stocked fragrance with recommendations whose notes are shown
// (or not), for the tour.
FragrancePtr tourFragrance(bool showNotes)
{
    RecommendationManager recommendations;
    for (const FragrancePtr& fragrance : FragranceManager().allFragrancesForLanguage(LanguageUtil::userLanguage())) {
        if (fragrance->stocked && fragrance->showNotes == showNotes &&
            recommendations.findRecommendationsforFragrance(*fragrance).size() >= 4) {
            return fragrance;
        }
    }
    return nullptr;
}

KivoFragranceDetailsViewController* openDetails(NavigationController* navigation, bool showNotes)
{
    const FragrancePtr fragrance = tourFragrance(showNotes);
    if (!fragrance) {
        return nullptr;
    }
    auto details = Storyboard::named(QStringLiteral("Storyboard"))
                       ->instantiate<KivoFragranceDetailsViewController>(KivoFragranceDetailsViewController::kIdentifier);
    if (!details) {
        return nullptr;
    }
    details->setFragrance(fragrance);
    KivoFragranceDetailsViewController* screen = details.get();
    navigation->pushViewController(std::move(details), Animated::No);
    return screen;
}

void addTourStops()
{
    TourStops::add(QStringLiteral("details-notes"), [](NavigationController* navigation) {
        return openDetails(navigation, true) != nullptr;
    });
    TourStops::add(QStringLiteral("details-pyramid"), [](NavigationController* navigation) {
        KivoFragranceDetailsViewController* screen = openDetails(navigation, true);
        if (screen == nullptr) {
            return false;
        }
        screen->showPyramid();
        // The middle of the pyramid: the heart notes.
        screen->pyramidTapped(QPointF(10, screen->pyramidImageView()->height() / 2.0));
        return true;
    });
    TourStops::add(QStringLiteral("details-grid"), [](NavigationController* navigation) {
        KivoFragranceDetailsViewController* screen = openDetails(navigation, true);
        if (screen == nullptr) {
            return false;
        }
        screen->contentScrollView()->fitContent();
        QScrollBar* bar = screen->contentScrollView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        return true;
    });
    TourStops::add(QStringLiteral("details-accords"), [](NavigationController* navigation) {
        KivoFragranceDetailsViewController* screen = openDetails(navigation, false);
        if (screen == nullptr) {
            return false;
        }
        screen->showPyramid();
        return true;
    });
}

}  // namespace

void registerPresentationScreens(Storyboard* storyboard)
{
    storyboard->registerScreen<KivoFragranceDetailsViewController>(KivoFragranceDetailsViewController::kIdentifier);
    // Spelled so: the name the screens have always performed.
    storyboard->registerSegue(QStringLiteral("fragance_details_segue"), KivoFragranceDetailsViewController::kIdentifier);
    addTourStops();
    storyboard->registerScreen<KivoNotStockedViewController>(KivoNotStockedViewController::kIdentifier);
    storyboard->registerSegue(QStringLiteral("not_stocked_segue"), KivoNotStockedViewController::kIdentifier);
    // From the not-stocked page the family's fragrances open in the results grid.
    storyboard->registerSegue(QStringLiteral("KivoNotStockedViewController"), KivoNotStockedViewController::kFamilySegue,
                              QStringLiteral("results_view"));
    addNotStockedTourStop();
    registerShareScreens(storyboard);
}

}  // namespace kivo
