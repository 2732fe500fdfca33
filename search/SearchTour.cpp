#include "search/SearchTour.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TourScreen.h"
#include "search/KivoSearchViewController.h"

#include <QTimer>

namespace kivo {

namespace {

struct SearchStop {
    const char* name;
    SearchMode mode;
    const char* typed;
    const char* language;  // null: the tour's own language
};

// Opens the search screen in `mode` on top of the home screen and types on
// its on-screen keyboard. A stop in another language sets it for this
// process only and puts the stored choice back once the screen is built,
// before the picture is taken, so later stops keep the tour's language.
bool openSearch(KioskServices& services, NavigationController* navigation, const SearchStop& stop)
{
    if (stop.language != nullptr) {
        LanguageUtil::setProcessLanguage(QString::fromLatin1(stop.language));
        QTimer::singleShot(0, [] { LanguageUtil::setProcessLanguage({}); });
    }
    KivoSearchViewController* search = openTourScreen<KivoSearchViewController>(
        &services.storyboard(), navigation, KivoSearchViewController::kIdentifier,
        [&](KivoSearchViewController& screen) { screen.setSearchMode(stop.mode); });
    if (search == nullptr) {
        return false;
    }
    navigation->finishAnimations();
    TextField* field = search->searchTextField();
    Keyboard* keyboard = field != nullptr ? Keyboard::existingFor(field) : nullptr;
    return keyboard != nullptr && keyboard->isVisible() && keyboard->tapKeys(QString::fromUtf8(stop.typed));
}

}  // namespace

void addSearchTourStops(KioskServices& services)
{
    static const SearchStop stops[] = {
        {"search-fragrance-typing", SearchMode::Fragrance, "ro", nullptr},
        {"search-brand-typing", SearchMode::Brand, "at", nullptr},
        {"search-scent-typing", SearchMode::Scent, "ros", nullptr},
        {"search-fragrance-typing-fr", SearchMode::Fragrance, "crè", "fr"},
        {"search-scent-typing-de", SearchMode::Scent, "blü", "de"},
        {"search-scent-typing-nl", SearchMode::Scent, "zoë", "nl"},
    };
    for (const SearchStop& stop : stops) {
        services.tourStops().add(QString::fromLatin1(stop.name), [&services, &stop](NavigationController* navigation) {
            return openSearch(services, navigation, stop);
        });
    }
}

}  // namespace kivo
