#pragma once

#include "Effects/FootageEffect.h"

namespace vantro {

// Falling snow screen-blended over the frame; the footage restarts once, at its end.
class SnowFilter : public FootageEffectOf<Effect::snow> {
  public:
    using FootageEffectOf::FootageEffectOf;
};

}  // namespace vantro
