#pragma once

namespace kivo {

class KioskServices;

// The pyramid page and the share screens' part of the presentation folder:
// "pyramid_view" (KivoPyramidViewController, a FragranceReceiver) reached by
// "view_pyramid_segue" from any screen, and the tour stops of the pyramid
// page, the share popover and the mail panel. Called by
// registerPresentationScreens().
void registerShareScreens(KioskServices& services);

}  // namespace kivo
