#pragma once

#include "Effects/FootageEffect.h"

namespace vantro {

// A starfield screen-blended over the frame; the footage restarts once, at its end.
class SpaceEffect : public FootageEffectOf<Effect::space> {
  public:
    using FootageEffectOf::FootageEffectOf;
};

}  // namespace vantro
