#pragma once

#include "Effects/EffectType.h"
#include "Imaging/Image.h"

namespace vantro::effects {

// The colour mirrors' recipe: lighten(mirrored(orange × frame), blue × frame), zoomed. The frame
// unchanged and unzoomed when a filter fails.
Image mirrorBlend(const EffectType& effect, const Image& frame, const Image& orangeTint,
                  const Image& blueTint);

}  // namespace vantro::effects
