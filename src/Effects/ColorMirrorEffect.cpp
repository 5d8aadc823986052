/*
 * Loads two tint pictures once and passes them with each frame to the shared mirror blend,
 * ignoring the time. Without both pictures the frame is returned as it came.
 */
#include "Effects/ColorMirrorEffect.h"

#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"
#include "Effects/MirrorBlend.h"

namespace vantro {

ColorMirrorEffect::ColorMirrorEffect(double width, double height)
    : EffectType(width, height),
      orangeImage_(Image::fromResource("mirror1")),
      blueImage_(Image::fromResource("mirror2")) {}

Color ColorMirrorEffect::timeLineColor() const {
    return vantro::timeLineColor(Effect::colorMirror);
}

Image ColorMirrorEffect::apply(const Image& frame, double) const {
    if (!orangeImage_ || !blueImage_)
        return frame;
    // Takes the size from the incoming frame, not from the constructor.
    Size size = frame.extent().size();
    return effects::mirrorBlend(*this, frame, effects::stretched(*orangeImage_, size),
                                effects::stretched(*blueImage_, size));
}

}  // namespace vantro
