/*
 * Lays looping flare footage over each frame. The output time is folded into the footage's
 * duration, the footage frame for that time is fetched, and blendFootage does the blending,
 * cropping and zooming.
 */
#include "Effects/FlareEffect.h"

#include "Effects/Effect.h"
#include "Effects/FootageBlend.h"
#include "Effects/FootageTime.h"

namespace vantro {

FlareEffect::FlareEffect(double width, double height)
    : FlareEffect(width, height, FootageFrames::openResource(kFootageName, {width, height})) {}

// A null footage is replaced by one without an asset, so duration() and hasVideo() can be called
// on it; apply then returns its input.
FlareEffect::FlareEffect(double width, double height, std::shared_ptr<const FootageFrames> footage)
    : EffectType(width, height),
      footage_(footage ? std::move(footage)
                       : std::make_shared<FootageFrames>(nullptr, Size{width, height}, nullptr)) {}

Color FlareEffect::timeLineColor() const {
    return vantro::timeLineColor(Effect::flare);
}

// With 10 seconds of footage, t = 25 gives 5, while t = 20 gives 10 and not 0.
double FlareEffect::footageTime(double t) const {
    return footageTimeLooping(t, duration());
}

Image FlareEffect::overlayFrame(double seconds) const {
    return footage_->frameAt(seconds).value_or(Image());
}

Image FlareEffect::apply(const Image& image, double time) const {
    // Footage that never loaded: the frame as it is, without the zoom.
    if (!footage_ || !footage_->hasVideo())
        return image;
    return effects::blendFootage(*this, image, overlayFrame(footageTime(time)), kBlendFilter);
}

}  // namespace vantro
