#include "styles/StyleScreens.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/KioskServices.h"
#include "screenbase/Routes.h"
#include "screenbase/TourScreen.h"
#include "styles/KivoStyleFragrancesViewController.h"
#include "styles/KivoStyleViewController.h"

namespace kivo {

namespace {

// Opens the style grid on top of the home screen.
KivoStyleViewController* openStyles(NavigationController* navigation)
{
    KivoStyleViewController* styles = openTourScreen<KivoStyleViewController>(navigation, Routes::styles);
    if (styles != nullptr) {
        navigation->finishAnimations();
    }
    return styles;
}

}  // namespace

void registerStyleScreens(KioskServices& services)
{
    services.registerScreen<KivoStyleViewController>(KivoStyleViewController::kIdentifier);
    services.registerScreen<KivoStyleFragrancesViewController>(KivoStyleFragrancesViewController::kIdentifier);
    services.storyboard().registerSegue(QStringLiteral("KivoStyleViewController"), Routes::styleFragrances.name(),
                                        KivoStyleFragrancesViewController::kIdentifier);

    services.tourStops().add(QStringLiteral("styles"), [](NavigationController* navigation) {
        return openStyles(navigation) != nullptr;
    });
    // The first style's fragrances, opened by a tap on its tile.
    services.tourStops().add(QStringLiteral("style-fragrances"), [](NavigationController* navigation) {
        KivoStyleViewController* styles = openStyles(navigation);
        if (styles == nullptr || styles->styles().isEmpty()) {
            return false;
        }
        styles->collectionView()->reloadData();
        const bool tapped = styles->collectionView()->tapItem(IndexPath::forItem(0, 0));
        navigation->finishAnimations();
        return tapped && navigation->topViewController() != styles;
    });
}

}  // namespace kivo
