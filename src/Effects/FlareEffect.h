#pragma once

#include "Effects/FootageEffect.h"

namespace vantro {

// A lens flare on white multiplied over the frame; the footage loops for as long as the video.
class FlareEffect : public FootageEffectOf<Effect::flare> {
  public:
    using FootageEffectOf::FootageEffectOf;
};

}  // namespace vantro
