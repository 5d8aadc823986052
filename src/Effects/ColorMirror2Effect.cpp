/*
 * Prepares two tint pictures at the size given to the constructor and hands them, with each frame,
 * to the shared mirror blend. The time plays no part in the result.
 */
#include "Effects/ColorMirror2Effect.h"

#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"
#include "Effects/MirrorBlend.h"

namespace vantro {

ColorMirror2Effect::ColorMirror2Effect(double width, double height) : EffectType(width, height) {
    // Both tints or neither.
    auto orange = effects::stretchedResource("mirror3", {width, height});
    auto blue = effects::stretchedResource("mirror4", {width, height});
    // If one picture fails to load, both members stay empty and apply() returns the frame
    // untouched.
    if (orange && blue) {
        orangeScale_ = std::move(orange);
        blueScale_ = std::move(blue);
    }
}

Color ColorMirror2Effect::timeLineColor() const {
    return vantro::timeLineColor(Effect::colorMirror2);
}

Image ColorMirror2Effect::apply(const Image& frame, double) const {
    if (!orangeScale_ || !blueScale_)
        return frame;
    return effects::mirrorBlend(*this, frame, *orangeScale_, *blueScale_);
}

}  // namespace vantro
