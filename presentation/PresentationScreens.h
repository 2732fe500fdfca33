#pragma once

namespace kivo {

class KioskServices;

// Registers the fragrance presentation's screens with the services' storyboard, the
// segues that lead to them from any screen, and their tour stops:
// "fragrance_detail_view" (the details page, reached by
// "fragance_details_segue") and "not_stocked_view" (the page for a fragrance
// the shop does not stock, reached by "not_stocked_segue").
void registerPresentationScreens(KioskServices& services);

}  // namespace kivo
