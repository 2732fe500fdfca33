#include "presentation/NotStockedTour.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/KivoNotStockedViewController.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TourScreen.h"

namespace kivo {

void addNotStockedTourStop(KioskServices& services)
{
    services.tourStops().add(QStringLiteral("not-stocked"), [&services](NavigationController* navigation) {
        FragrancePtr chosen;
        RecommendationManager& recommendations = services.catalogue().recommendations;
        for (const FragrancePtr& fragrance :
             services.catalogue().fragrances.findFragrancesForSearchTerm(QString(), LanguageUtil::userLanguage())) {
            if (fragrance->stocked) {
                continue;
            }
            // The page's own rule: a female or male fragrance draws from its
            // gender's recommendations.
            const bool gendered = fragrance->genderId == 1 || fragrance->genderId == 2;
            const auto drawn = gendered ? recommendations.findRecommendationsforFragrance(*fragrance, fragrance->genderId)
                                        : recommendations.findRecommendationsforFragrance(*fragrance);
            if (drawn.size() >= 4) {
                chosen = fragrance;
                break;
            }
        }
        return chosen && openTourScreen<KivoNotStockedViewController>(
                             &services.storyboard(), navigation,
                             KivoNotStockedViewController::kIdentifier,
                             [&chosen](KivoNotStockedViewController& screen) { screen.setFragrance(chosen); });
    });
}

}  // namespace kivo
