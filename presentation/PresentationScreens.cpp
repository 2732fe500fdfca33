#include "presentation/PresentationScreens.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/DetailsViewPool.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoNotStockedViewController.h"
#include "presentation/NotStockedTour.h"
#include "presentation/ShareScreens.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TourScreen.h"

#include <QScrollBar>

#include <functional>

namespace kivo {

namespace {

// The first stocked fragrance with recommendations whose notes are shown
// (or not), for the tour.
FragrancePtr tourFragrance(CatalogueServices& catalogue, bool showNotes)
{
    RecommendationManager& recommendations = catalogue.recommendations;
    for (const FragrancePtr& fragrance : catalogue.fragrances.allFragrancesForLanguage(LanguageUtil::userLanguage())) {
        if (fragrance->stocked && fragrance->showNotes == showNotes &&
            recommendations.findRecommendationsforFragrance(*fragrance).size() >= 4) {
            return fragrance;
        }
    }
    return nullptr;
}

KivoFragranceDetailsViewController* openDetails(KioskServices& services, NavigationController* navigation,
                                                bool showNotes)
{
    const FragrancePtr fragrance = tourFragrance(services.catalogue(), showNotes);
    if (!fragrance) {
        return nullptr;
    }
    return openTourScreen<KivoFragranceDetailsViewController>(navigation, Routes::fragranceDetails, fragrance);
}

// A stop on the details page of a fragrance whose notes are shown (or not),
// as `arrange` leaves it once it is on screen.
void addDetailsStop(KioskServices& services, const QString& name, bool showNotes,
                    const std::function<void(KivoFragranceDetailsViewController&)>& arrange = {})
{
    services.tourStops().add(name, [&services, showNotes, arrange](NavigationController* navigation) {
        KivoFragranceDetailsViewController* screen = openDetails(services, navigation, showNotes);
        if (screen == nullptr) {
            return false;
        }
        if (arrange) {
            arrange(*screen);
        }
        return true;
    });
}

void addTourStops(KioskServices& services)
{
    addDetailsStop(services, QStringLiteral("details-notes"), true);
    addDetailsStop(services, QStringLiteral("details-pyramid"), true, [](KivoFragranceDetailsViewController& screen) {
        screen.showPyramid();
        // The middle of the pyramid: the heart notes.
        screen.pyramidTapped(QPointF(10, screen.pyramidImageView()->height() / 2.0));
    });
    addDetailsStop(services, QStringLiteral("details-grid"), true, [](KivoFragranceDetailsViewController& screen) {
        screen.contentScrollView()->fitContent();
        QScrollBar* bar = screen.contentScrollView()->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
    addDetailsStop(services, QStringLiteral("details-accords"), false,
                   [](KivoFragranceDetailsViewController& screen) { screen.showPyramid(); });
}

}  // namespace

void registerPresentationScreens(KioskServices& services)
{
    Storyboard* storyboard = &services.storyboard();
    // Every details page shares one pool, so a page re-binds the view tree
    // the last closed one left.
    storyboard->registerScreen(KivoFragranceDetailsViewController::kIdentifier,
                               [&services, pool = std::make_shared<DetailsViewPool>()] {
                                   return std::unique_ptr<ViewController>(
                                       std::make_unique<KivoFragranceDetailsViewController>(services, pool));
                               });
    storyboard->registerSegue(Routes::fragranceDetails.name(), KivoFragranceDetailsViewController::kIdentifier);
    addTourStops(services);
    services.registerScreen<KivoNotStockedViewController>(KivoNotStockedViewController::kIdentifier);
    storyboard->registerSegue(Routes::notStocked.name(), KivoNotStockedViewController::kIdentifier);
    // From the not-stocked page the family's fragrances open in the results grid.
    storyboard->registerSegue(QStringLiteral("KivoNotStockedViewController"), Routes::familyFragrances.name(),
                              QStringLiteral("results_view"));
    addNotStockedTourStop(services);
    registerShareScreens(services);
}

}  // namespace kivo
