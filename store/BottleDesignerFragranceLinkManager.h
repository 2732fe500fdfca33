#pragma once

// Declared with the other link services of two ids.
#include "store/FragranceLinkManagers.h"
