/*
 * Makes the search and results screens known to the kiosk and adds tour stops that open the
 * results list with catalogue data. registerSearchScreens is the entry point; the stops added here
 * run later, look up their fragrances at that moment in the user's language, and return false when
 * the data they need is missing. They capture the services by reference, so the services must
 * outlive them.
 */
#include "search/SearchScreens.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/KioskServices.h"
#include "screenbase/Routes.h"
#include "screenbase/TourScreen.h"
#include "search/KivoFragrancesResultsViewController.h"
#include "search/KivoSearchViewController.h"
#include "search/SearchTour.h"

namespace kivo {

namespace {

// Opens a results list as the tour shows it.
bool openResults(NavigationController* navigation, const FragranceList& fragrances, const QString& headerImage,
                 const QString& headerTitle)
{
    // An empty list opens nothing and counts as a failed stop; && keeps openTourScreen from being
    // called.
    return !fragrances.isEmpty() &&
           openTourScreen<KivoFragrancesResultsViewController>(navigation, Routes::results,
                                                               {fragrances, {}, headerImage, headerTitle, nullptr});
}

void addTourStops(KioskServices& services)
{
    services.tourStops().add(QStringLiteral("results-brand"), [&services](NavigationController* navigation) {
        const QString language = LanguageUtil::userLanguage();
        CatalogueServices& catalogue = services.catalogue();
        const QList<FragrancePtr> all = catalogue.fragrances.allFragrancesForLanguage(language);
        if (all.isEmpty()) {
            return false;
        }
        // The brand comes from the first fragrance in the catalogue, so the stop needs no fixed
        // brand id; the empty check above is what makes first() valid.
        const BrandPtr brand = catalogue.brands.findBrand(all.first()->brandId, language);
        return brand && openResults(navigation, catalogue.fragrances.findFragrancesForBrand(*brand, language),
                                    {}, {});
    });
    services.tourStops().add(QStringLiteral("results-family"), [&services](NavigationController* navigation) {
        const QString language = LanguageUtil::userLanguage();
        CatalogueServices& catalogue = services.catalogue();
        // The floral family, under its header picture.
        const FamilyPtr family = catalogue.families.findFamily(1, language);
        // Unlike the brand stop, this one passes a header picture and a title.
        return family && openResults(navigation, FragranceList::ofFamily(catalogue.fragrances, *family, language),
                                     QStringLiteral("header_floral"),
                                     Bundle::runTimeLocalizedStringForKey(QStringLiteral("explore.floral.title")));
    });
}

}  // namespace

void registerSearchScreens(KioskServices& services)
{
    Storyboard* storyboard = &services.storyboard();
    services.registerScreen<KivoFragrancesResultsViewController>(KivoFragrancesResultsViewController::kIdentifier);
    // Both routes lead to the same results screen, whose identifier was registered just above.
    storyboard->registerSegue(Routes::results.name(), KivoFragrancesResultsViewController::kIdentifier);
    storyboard->registerSegue(Routes::moreFragrances.name(), KivoFragrancesResultsViewController::kIdentifier);
    addTourStops(services);
    services.registerScreen<KivoSearchViewController>(KivoSearchViewController::kIdentifier);
    addSearchTourStops(services);
}

}  // namespace kivo
