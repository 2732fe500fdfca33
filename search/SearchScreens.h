#pragma once

namespace kivo {

class KioskServices;

// Registers the search subsystem's screens with the services' storyboard, the segues
// that lead to them from any screen, and their tour stops: "results_view"
// (the results grid, reached by "show_results_segue" and
// "show_fragrances_segue") and "search_view" (the search screen, reached by
// the home screen's "show_search_segue").
void registerSearchScreens(KioskServices& services);

}  // namespace kivo
