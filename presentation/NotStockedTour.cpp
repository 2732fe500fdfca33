/*
 * Adds a tour stop that looks through the catalogue when it is opened, not when it is registered,
 * and shows the first unstocked fragrance with enough recommendations.
 */
#include "presentation/NotStockedTour.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "presentation/KivoNotStockedViewController.h"
#include "screenbase/Gender.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TourScreen.h"

namespace kivo {

void addNotStockedTourStop(KioskServices& services)
{
    // The stop keeps a reference to the services, so they must outlive it.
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
            const bool gendered = isGendered(fragrance->genderId);
            const auto drawn = gendered ? recommendations.findRecommendationsforFragrance(*fragrance, fragrance->genderId)
                                        : recommendations.findRecommendationsforFragrance(*fragrance);
            // A fragrance with three is passed over and the search goes on; the first with four or
            // more ends it.
            if (drawn.size() >= 4) {
                chosen = fragrance;
                break;
            }
        }
        // With no match `chosen` is null, so the stop reports false without opening a screen.
        return chosen && openTourScreen<KivoNotStockedViewController>(navigation, Routes::notStocked, chosen);
    });
}

}  // namespace kivo
