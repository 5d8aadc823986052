#pragma once

#include <vector>

#include "App/Tour.h"

namespace vantro {

// The tour's states of a first launch: the three onboarding pages on a short (568) and a tall
// (844) screen, and the terms page opened from the first page.
void appendOnboardingTourStates(std::vector<Tour::State>& states);

}  // namespace vantro
