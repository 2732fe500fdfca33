#pragma once

namespace kivo {

class KioskServices;

// Adds the tour's stops for the search screen: each mode with the keyboard
// showing and a few letters typed on it, first in the tour's language and
// then one mode in each of the other three keyboard languages.
void addSearchTourStops(KioskServices& services);

}  // namespace kivo
