#include "presentation/PresentationScreens.h"

#include "platform/ui/Storyboard.h"
#include "presentation/KivoNotStockedViewController.h"
#include "presentation/NotStockedTour.h"

namespace kivo {

void registerPresentationScreens(Storyboard* storyboard)
{
    // Spelled so: the name the screens have always performed.
    storyboard->registerSegue(QStringLiteral("fragance_details_segue"), QStringLiteral("fragrance_detail_view"));
    storyboard->registerScreen<KivoNotStockedViewController>(KivoNotStockedViewController::kIdentifier);
    storyboard->registerSegue(QStringLiteral("not_stocked_segue"), KivoNotStockedViewController::kIdentifier);
    // From the not-stocked page the family's fragrances open in the results grid.
    storyboard->registerSegue(QStringLiteral("KivoNotStockedViewController"), KivoNotStockedViewController::kFamilySegue,
                              QStringLiteral("results_view"));
    addNotStockedTourStop();
}

}  // namespace kivo
