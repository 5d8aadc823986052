#pragma once

#include <vector>

#include "App/Tour.h"

namespace vantro {

// The tour's states of the bottom controls: a speed stroke being held, the dial at both ends, the
// effect picker, and the strip after a speed stroke and after an effect stroke.
void appendControlsTourStates(std::vector<Tour::State>& states);

}  // namespace vantro
