#pragma once

#include <optional>
#include <vector>

#include "Core/Color.h"
#include "Core/TrimRange.h"

namespace vantro {

// A speed undo snapshot: the playback position it was taken at, the speed of every slice, the
// colour of every timeline cell and the trim (the speed history holds the trim's changes too:
// like a stroke, a trim changes the edited video's timing).
struct SpeedState {
    double sliderRelativePosition = 0;
    std::vector<double> speeds;
    std::vector<Color> timeLineSegmentColors;
    std::optional<TrimRange> trim = std::nullopt;
};

}  // namespace vantro
