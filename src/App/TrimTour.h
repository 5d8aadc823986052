#pragma once

#include <vector>

#include "App/Tour.h"

namespace vantro {

// The tour's state of the trim: both handles moved in, the cut ends shaded, the time beside the
// strip showing the trimmed length.
void appendTrimTourStates(std::vector<Tour::State>& states);

}  // namespace vantro
