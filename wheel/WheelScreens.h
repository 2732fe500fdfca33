#pragma once

namespace kivo {

class Storyboard;

// Registers the wheel screen "wheel_view" (which home's Routes::wheel
// opens) and its tour stops: the wheel after a turn to another family.
void registerWheelScreens(Storyboard* storyboard);

}  // namespace kivo
