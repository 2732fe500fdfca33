#include "search/SearchScreens.h"

#include "platform/ui/Storyboard.h"
#include "search/KivoSearchViewController.h"
#include "search/SearchTour.h"

namespace kivo {

void registerSearchScreens(Storyboard* storyboard)
{
    storyboard->registerSegue(QStringLiteral("show_results_segue"), QStringLiteral("results_view"));
    storyboard->registerSegue(QStringLiteral("show_fragrances_segue"), QStringLiteral("results_view"));
    storyboard->registerScreen<KivoSearchViewController>(KivoSearchViewController::kIdentifier);
    addSearchTourStops();
}

}  // namespace kivo
