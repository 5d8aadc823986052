#include "Effects/MirrorBlend.h"

#include "Effects/FilterSteps.h"

namespace vantro::effects {

Image mirrorBlend(const EffectType& effect, const Image& frame, const Image& orangeTint,
                  const Image& blueTint) {
    auto o = blend("CIMultiplyBlendMode", orangeTint, frame);
    auto b = blend("CIMultiplyBlendMode", blueTint, frame);
    if (!o || !b)
        return frame;
    auto r = blend("CILightenBlendMode", o->oriented(2), *b);
    if (!r)
        return frame;
    return effect.zoomIn(*r);
}

}  // namespace vantro::effects
