#include "presentation/PresentationScreens.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoNotStockedViewController.h"
#include "presentation/NotStockedTour.h"
#include "presentation/ShareScreens.h"
#include "screenbase/TourScreen.h"
#include "screenbase/TourStops.h"
#include "store/FragranceManager.h"
#include "store/RecommendationManager.h"

#include <QScrollBar>

#include <functional>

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
    return openTourScreen<KivoFragranceDetailsViewController>(navigation, Routes::fragranceDetails, fragrance);
}

// A stop on the details page of a fragrance whose notes are shown (or not),
// as `arrange` leaves it once it is on screen.
void addDetailsStop(const QString& name, bool showNotes,
                    const std::function<void(KivoFragranceDetailsViewController&)>& arrange = {})
{
    TourStops::add(name, [showNotes, arrange](NavigationController* navigation) {
        KivoFragranceDetailsViewController* screen = openDetails(navigation, showNotes);
        if (screen == nullptr) {
            return false;
        }
        if (arrange) {
            arrange(*screen);
        }
        return true;
    });
}

void addTourStops()
{
    addDetailsStop(QStringLiteral("details-notes"), true);
    addDetailsStop(QStringLiteral("details-pyramid"), true, [](KivoFragranceDetailsViewController& screen) {
        screen.showPyramid();
        // The middle of the pyramid: the heart notes.
        screen.pyramidTapped(QPointF(10, screen.pyramidImageView()->height() / 2.0));
    });
    addDetailsStop(QStringLiteral("details-grid"), true, [](KivoFragranceDetailsViewController& screen) {
        screen.contentScrollView()->fitContent();
        QScrollBar* bar = screen.contentScrollView()->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
    addDetailsStop(QStringLiteral("details-accords"), false,
                   [](KivoFragranceDetailsViewController& screen) { screen.showPyramid(); });
}

}  // namespace

void registerPresentationScreens(Storyboard* storyboard)
{
    storyboard->registerScreen<KivoFragranceDetailsViewController>(KivoFragranceDetailsViewController::kIdentifier);
    storyboard->registerSegue(Routes::fragranceDetails.name(), KivoFragranceDetailsViewController::kIdentifier);
    addTourStops();
    storyboard->registerScreen<KivoNotStockedViewController>(KivoNotStockedViewController::kIdentifier);
    storyboard->registerSegue(Routes::notStocked.name(), KivoNotStockedViewController::kIdentifier);
    // From the not-stocked page the family's fragrances open in the results grid.
    storyboard->registerSegue(QStringLiteral("KivoNotStockedViewController"), Routes::familyFragrances.name(),
                              QStringLiteral("results_view"));
    addNotStockedTourStop();
    registerShareScreens(storyboard);
}

}  // namespace kivo
