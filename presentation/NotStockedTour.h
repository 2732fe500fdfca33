#pragma once

namespace kivo {

class KioskServices;

// Adds the tour's stop for the not-stocked page: the first fragrance of the
// catalogue that the shop does not stock and that has at least four
// recommendations to draw from, with four suggestions.
void addNotStockedTourStop(KioskServices& services);

}  // namespace kivo
