#pragma once

#include <memory>
#include <vector>

#include "Core/Color.h"

namespace vantro {

class EffectType;

// An effect undo snapshot: the position, the effect of every slice (shared with the slices, so a
// restore brings back the very instances) and the colour of every timeline cell.
struct EffectState {
    double sliderRelativePosition = 0;
    std::vector<std::shared_ptr<EffectType>> effects;
    std::vector<Color> timeLineSegmentColors;
};

}  // namespace vantro
