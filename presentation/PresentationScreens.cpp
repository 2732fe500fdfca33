#include "presentation/PresentationScreens.h"

#include "platform/ui/Storyboard.h"
#include "presentation/ShareScreens.h"

namespace kivo {

void registerPresentationScreens(Storyboard* storyboard)
{
    // Spelled so: the name the screens have always performed.
    storyboard->registerSegue(QStringLiteral("fragance_details_segue"), QStringLiteral("fragrance_detail_view"));
    registerShareScreens(storyboard);
}

}  // namespace kivo
