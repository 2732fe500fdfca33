#pragma once

namespace kivo {

class KioskServices;

// Registers the wheel screen "wheel_view" (which home's "show_wheel_segue"
// opens) and its tour stops: the wheel after a turn to another family.
void registerWheelScreens(KioskServices& services);

}  // namespace kivo
