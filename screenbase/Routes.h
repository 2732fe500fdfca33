#pragma once

#include "platform/core/Logging.h"
#include "platform/ui/Animated.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "screenbase/Handoff.h"

#include <QString>

#include <type_traits>

namespace kivo {

// Where a screen can go, one entry per destination: the segue's name (the
// names are the system's own and keep their spelling), the receiver the
// destination implements, and the payload the opener hands it. A screen
// says `open(Routes::fragranceDetails, fragrance)`; the storyboard makes the
// destination, the source's prepareForSegue() runs, and the payload reaches
// the destination's receiver as the route's handOff() gives it. A
// destination of another kind (a test's recording screen) gets nothing.
//
// The segue names are written here and nowhere else; each folder registers
// the destination screens behind them (`registerSegue(Routes::results.name(),
// ...)`).
template <class Receiver, class Payload>
struct Route {
    const char* segue;
    void (*handOff)(Receiver& destination, const Payload& payload);

    QString name() const { return QString::fromLatin1(segue); }
};

// A route that hands nothing: the destination is only opened.
struct NoPayload {};
using PlainRoute = Route<HandoffReceiver, NoPayload>;

namespace Routes {

inline void handFragrance(FragranceReceiver& destination, const FragrancePtr& fragrance)
{
    destination.setFragrance(fragrance);
}

inline void handResults(FragranceListReceiver& destination, const ResultsList& results)
{
    destination.setFragranceList(results.fragrances);
    if (!results.title.isNull()) {
        destination.setResultsTitle(results.title);
    }
    if (auto* header = dynamic_cast<ResultsHeaderReceiver*>(&destination)) {
        if (!results.headerImage.isNull()) {
            header->setHeaderImage(results.headerImage);
        }
        if (!results.headerTitle.isNull()) {
            header->setHeaderTitle(results.headerTitle);
        }
        if (results.note) {
            header->setNote(results.note);
        }
    }
}

inline void handStyle(StyleReceiver& destination, const StyleSelection& selection)
{
    destination.setStyle(selection.style);
    if (auto* list = dynamic_cast<FragranceListReceiver*>(&destination)) {
        list->setFragranceList(selection.fragrances);
    }
}

// The intro's start button: the home screen.
inline constexpr PlainRoute home{"show_home_segue", nullptr};
// The home screen's three search buttons: the search screen in their mode.
inline constexpr Route<SearchModeReceiver, SearchMode> search{
    "show_search_segue", [](SearchModeReceiver& destination, const SearchMode& mode) { destination.setSearchMode(mode); }};
// The home screen's families button: the wheel.
inline constexpr PlainRoute wheel{"show_wheel_segue", nullptr};
// The home screen's styles button: the style grid.
inline constexpr PlainRoute styles{"show_style_segue", nullptr};
// A stocked fragrance's details page (the name is spelled so), from every
// list, the recommendations, a product-code link and the tour.
inline constexpr Route<FragranceReceiver, FragrancePtr> fragranceDetails{"fragance_details_segue", handFragrance};
// The page of a fragrance the shop does not stock.
inline constexpr Route<FragranceReceiver, FragrancePtr> notStocked{"not_stocked_segue", handFragrance};
// The details page's pyramid page.
inline constexpr Route<FragranceReceiver, FragrancePtr> pyramid{"view_pyramid_segue", handFragrance};
// The results grid, from the search screen and the wheel.
inline constexpr Route<FragranceListReceiver, ResultsList> results{"show_results_segue", handResults};
// The results grid, from the details page's "see all" tile.
inline constexpr Route<FragranceListReceiver, ResultsList> moreFragrances{"show_fragrances_segue", handResults};
// The results grid with the family's fragrances, from the not-stocked page:
// the styles button's name, registered for that page alone.
inline constexpr Route<FragranceListReceiver, ResultsList> familyFragrances{styles.segue, handResults};
// A style's (or an explore item's) fragrances, from the style grid.
inline constexpr Route<StyleReceiver, StyleSelection> styleFragrances{"show_style_fragrances_segue", handStyle};

}  // namespace Routes

// Opens `route` from `source` and hands `payload` to the destination;
// returns the pushed screen, or null (with a log line) when nothing opened.
// The way in for screens (KivoBaseViewController::open) and for the few
// openers that are no screen (a product-code link, the tour), which open
// from the screen on top.
template <class Receiver, class Payload>
ViewController* openRoute(ViewController* source, const Route<Receiver, Payload>& route,
                          const std::type_identity_t<Payload>& payload, QObject* sender = nullptr,
                          Animated animated = Animated::Yes)
{
    Storyboard* storyboard = source != nullptr ? source->storyboard() : nullptr;
    if (storyboard == nullptr) {
        qCWarning(lcUi, "No storyboard to perform the segue %s from %s", route.segue,
                  source != nullptr ? source->metaObject()->className() : "(none)");
        return nullptr;
    }
    return storyboard->performSegue(route.name(), source, sender, animated, [&route, &payload](ViewController& to) {
        if (route.handOff == nullptr) {
            return;
        }
        if (auto* receiver = dynamic_cast<Receiver*>(&to)) {
            route.handOff(*receiver, payload);
        }
    });
}

inline ViewController* openRoute(ViewController* source, const PlainRoute& route, QObject* sender = nullptr,
                                 Animated animated = Animated::Yes)
{
    return openRoute(source, route, NoPayload{}, sender, animated);
}

}  // namespace kivo
