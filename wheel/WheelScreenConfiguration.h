#pragma once

#include "wheel/WheelRotationEngine.h"

namespace kivo {

// The wheel as the wheel screen sets it up: thirteen item pictures ("1.jpg"
// to "7.jpg", then "1.jpg" to "6.jpg") spread over 180 degrees, 40 points
// high and half as wide again, 35 points inside the rim, the reading item
// enlarged, and the screen's size.
WheelConfiguration wheelScreenConfiguration(qint64 screenWidth, qint64 screenHeight);

}  // namespace kivo
