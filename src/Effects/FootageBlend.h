#pragma once

#include "Effects/EffectType.h"
#include "Imaging/FilterName.h"
#include "Imaging/Image.h"

namespace vantro::effects {

// The overlay effects' frame recipe: the footage frame scaled to cover the frame (anchored at the
// bottom-left corner), blended over it with `filterName`, cropped to the frame and zoomed. No
// filter or no output: the frame unchanged and unzoomed. An empty overlay leaves the frame as it
// is, still zoomed.
Image blendFootage(const EffectType& effect, const Image& frame, const Image& overlay,
                   FilterName filterName);

// The fill factor of a w × h overlay over a W × H frame: W / w, or H / h when that leaves
// the frame's height uncovered.
double fillScale(Size frame, Size overlay);

}  // namespace vantro::effects
