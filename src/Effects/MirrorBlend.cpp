/*
 * Tints the frame twice, flips one copy and keeps the lighter value of the two. Zooming comes
 * last, so both copies are enlarged together and stay aligned.
 */
#include "Effects/MirrorBlend.h"

#include "Effects/FilterSteps.h"

namespace vantro::effects {

Image mirrorBlend(const EffectType& effect, const Image& frame, const Image& orangeTint,
                  const Image& blueTint) {
    auto o = blend(FilterName::multiplyBlendMode, orangeTint, frame);
    auto b = blend(FilterName::multiplyBlendMode, blueTint, frame);
    if (!o || !b)
        return frame;
    auto r = blend(FilterName::lightenBlendMode, o->oriented(2), *b);
    if (!r)
        return frame;
    return effect.zoomIn(*r);
}

}  // namespace vantro::effects
