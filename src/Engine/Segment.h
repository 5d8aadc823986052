#pragma once

#include <memory>

namespace vantro {

class EffectType;

// One 0.1 s slice of source video: its playback speed and the effect that renders its frames.
// A slice of source length d lasts d / speed in the output.
struct Segment {
    double speed = 1.0;
    std::shared_ptr<EffectType> effect;
};

}  // namespace vantro
