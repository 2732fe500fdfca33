#pragma once

namespace kivo {

class KioskServices;

// Registers the style screens with the services' storyboard, the segues that leave
// them, and their tour stops: "style_view" (the style grid, reached by the
// home screen's "show_style_segue") and "style_fragrances_view" (a style's
// fragrances, reached by "show_style_fragrances_segue" from the style grid).
void registerStyleScreens(KioskServices& services);

}  // namespace kivo
