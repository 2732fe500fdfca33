#include "search/SearchScreens.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/TourScreen.h"
#include "screenbase/TourStops.h"
#include "search/KivoFragrancesResultsViewController.h"
#include "search/KivoSearchViewController.h"
#include "search/SearchTour.h"
#include "store/BrandManager.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"

namespace kivo {

namespace {

// Opens a results list as the tour shows it.
bool openResults(NavigationController* navigation, const FragranceList& fragrances, const QString& headerImage,
                 const QString& headerTitle)
{
    return !fragrances.isEmpty() &&
           openTourScreen<KivoFragrancesResultsViewController>(
               Storyboard::named(QStringLiteral("Storyboard")), navigation,
               KivoFragrancesResultsViewController::kIdentifier, [&](KivoFragrancesResultsViewController& results) {
                   results.setFragranceList(fragrances);
                   results.setHeaderImage(headerImage);
                   results.setHeaderTitle(headerTitle);
               });
}

void addTourStops()
{
    TourStops::add(QStringLiteral("results-brand"), [](NavigationController* navigation) {
        const QString language = LanguageUtil::userLanguage();
        const QList<FragrancePtr> all = FragranceManager().allFragrancesForLanguage(language);
        if (all.isEmpty()) {
            return false;
        }
        const BrandPtr brand = BrandManager().findBrand(all.first()->brandId, language);
        return brand && openResults(navigation, FragranceManager().findFragrancesForBrand(*brand, language), {}, {});
    });
    TourStops::add(QStringLiteral("results-family"), [](NavigationController* navigation) {
        const QString language = LanguageUtil::userLanguage();
        // The floral family, under its header picture.
        const FamilyPtr family = FamilyManager().findFamily(1, language);
        return family && openResults(navigation, FragranceList::ofFamily(*family, language),
                                     QStringLiteral("header_floral"),
                                     Bundle::runTimeLocalizedStringForKey(QStringLiteral("explore.floral.title")));
    });
}

}  // namespace

void registerSearchScreens(Storyboard* storyboard)
{
    storyboard->registerScreen<KivoFragrancesResultsViewController>(KivoFragrancesResultsViewController::kIdentifier);
    storyboard->registerSegue(QStringLiteral("show_results_segue"), KivoFragrancesResultsViewController::kIdentifier);
    storyboard->registerSegue(QStringLiteral("show_fragrances_segue"), KivoFragrancesResultsViewController::kIdentifier);
    addTourStops();
    storyboard->registerScreen<KivoSearchViewController>(KivoSearchViewController::kIdentifier);
    addSearchTourStops();
}

}  // namespace kivo
