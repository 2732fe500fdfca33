/*
 * Makes the two style screens known to the storyboard and adds two tour stops that drive them.
 * Each stop is a function that gets a navigation controller and reports whether its screen opened.
 * Both begin with openStyles, and the second goes on to tap the first tile.
 */
#include "styles/StyleScreens.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TourScreen.h"
#include "styles/KivoStyleFragrancesViewController.h"
#include "styles/KivoStyleViewController.h"

namespace kivo {

namespace {

// Opens the style grid on top of the home screen.
KivoStyleViewController* openStyles(KioskServices& services, NavigationController* navigation)
{
    KivoStyleViewController* styles = openTourScreen<KivoStyleViewController>(
        &services.storyboard(), navigation, KivoStyleViewController::kIdentifier);
    // A null screen means the opening failed; it is passed back so that the stop can report false.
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
    services.storyboard().registerSegue(QStringLiteral("KivoStyleViewController"),
                                        KivoStyleViewController::kStyleFragrancesSegue,
                              KivoStyleFragrancesViewController::kIdentifier);

    // Both stops capture services by reference, so it must outlive them.
    services.tourStops().add(QStringLiteral("styles"), [&services](NavigationController* navigation) {
        return openStyles(services, navigation) != nullptr;
    });
    // The first style's fragrances, opened by a tap on its tile.
    services.tourStops().add(QStringLiteral("style-fragrances"), [&services](NavigationController* navigation) {
        KivoStyleViewController* styles = openStyles(services, navigation);
        // Without styles there is no first tile to tap, so the stop fails here.
        if (styles == nullptr || styles->styles().isEmpty()) {
            return false;
        }
        styles->collectionView()->reloadData();
        const bool tapped = styles->collectionView()->tapItem(IndexPath::forItem(0, 0));
        navigation->finishAnimations();
        // A tap that was accepted but opened nothing leaves the style grid on top, and that also
        // counts as failure.
        return tapped && navigation->topViewController() != styles;
    });
}

}  // namespace kivo
