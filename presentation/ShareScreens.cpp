#include "presentation/ShareScreens.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "presentation/KivoPyramidViewController.h"
#include "screenbase/TourStops.h"
#include "store/FragranceManager.h"

namespace kivo {

namespace {

// A fragrance worth showing in the tour: the first of the catalogue's first
// ids that has a pronunciation, else the first there is.
FragrancePtr tourFragrance()
{
    FragranceManager fragrances;
    FragrancePtr first;
    for (qint64 id = 1; id <= 200; ++id) {
        FragrancePtr fragrance = fragrances.findFragrance(id, LanguageUtil::userLanguage());
        if (!fragrance || !fragrance->stocked) {
            continue;
        }
        if (!first) {
            first = fragrance;
        }
        if (!fragrance->phonetic.isEmpty()) {
            return fragrance;
        }
    }
    return first;
}

}  // namespace

void registerShareScreens(Storyboard* storyboard)
{
    storyboard->registerScreen<KivoPyramidViewController>(QStringLiteral("pyramid_view"));
    storyboard->registerSegue(QStringLiteral("view_pyramid_segue"), QStringLiteral("pyramid_view"));

    TourStops::add(QStringLiteral("pyramid"), [storyboard](NavigationController* navigation) {
        FragrancePtr fragrance = tourFragrance();
        auto screen = storyboard->instantiate<KivoPyramidViewController>(QStringLiteral("pyramid_view"));
        if (!fragrance || !screen) {
            return false;
        }
        screen->setFragrance(fragrance);
        navigation->pushViewController(std::move(screen), Animated::No);
        return true;
    });
}

}  // namespace kivo
