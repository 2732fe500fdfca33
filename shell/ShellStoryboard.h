#pragma once

namespace kivo {

class KioskServices;

// Registers the shell's screens and the segues that leave them in the
// storyboard: "intro_view" (the root), "home_view", and from the home screen
// "show_search_segue", "show_wheel_segue" and "show_style_segue", which lead
// to "search_view", "wheel_view" and "style_view" once those screens are
// registered by their own subsystems (until then the segues open nothing).
void registerShellScreens(KioskServices& services);

}  // namespace kivo
