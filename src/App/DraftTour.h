#pragma once

#include <vector>

#include "App/Tour.h"

namespace vantro {

// The tour's states of the drafts: the add-video screen listing recent drafts (one whose video
// is gone among them).
void appendDraftTourStates(std::vector<Tour::State>& states);

}  // namespace vantro
