#pragma once

#include <vector>

#include "Core/Color.h"

namespace vantro {

// A speed undo snapshot: the playback position it was taken at, the speed of every slice and the
// colour of every timeline cell.
struct SpeedState {
    double sliderRelativePosition = 0;
    std::vector<double> speeds;
    std::vector<Color> timeLineSegmentColors;
};

}  // namespace vantro
