#pragma once

#include "Effects/FootageEffect.h"

namespace vantro {

// Drifting bokeh lights screen-blended over the frame; the footage restarts once, at its end.
class LightsEffect : public FootageEffectOf<Effect::lights> {
  public:
    using FootageEffectOf::FootageEffectOf;
};

}  // namespace vantro
