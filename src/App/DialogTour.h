#pragma once

#include <vector>

#include "App/Tour.h"

namespace vantro {

// The tour's states of the questions and pages drawn over the editor: the library permission,
// the settings page, the rating prompt and a sound file offered as music.
void appendDialogTourStates(std::vector<Tour::State>& states);

}  // namespace vantro
