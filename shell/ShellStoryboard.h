#pragma once

namespace kivo {

class KioskServices;

// Registers the shell's screens and the segues that leave them in the
// storyboard: "intro_view" (the root), "home_view" (Routes::home), and from
// the home screen Routes::search, Routes::wheel and Routes::styles, which lead
// to "search_view", "wheel_view" and "style_view" once those screens are
// registered by their own subsystems (until then the segues open nothing).
void registerShellScreens(KioskServices& services);

}  // namespace kivo
