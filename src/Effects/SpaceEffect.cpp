/*
 * Maps the output time to a footage time, fetches that footage frame and blends it over the
 * picture. The footage is shared and read-only here, so rendering a frame changes nothing in it.
 */
#include "Effects/SpaceEffect.h"

#include "Effects/Effect.h"
#include "Effects/FootageBlend.h"
#include "Effects/FootageTime.h"

namespace vantro {

SpaceEffect::SpaceEffect(double width, double height)
    : SpaceEffect(width, height, FootageFrames::openResource(kFootageName, {width, height})) {}

// A null footage is replaced by an empty one, so overlayFrame can use the pointer without a check.
SpaceEffect::SpaceEffect(double width, double height, std::shared_ptr<const FootageFrames> footage)
    : EffectType(width, height),
      footage_(footage ? std::move(footage)
                       : std::make_shared<FootageFrames>(nullptr, Size{width, height}, nullptr)) {}

Color SpaceEffect::timeLineColor() const {
    return vantro::timeLineColor(Effect::space);
}

double SpaceEffect::footageTime(double t) const {
    return footageTimeRestartingOnce(t, duration());
}

// A time without a footage frame gives the empty image, not an error.
Image SpaceEffect::overlayFrame(double seconds) const {
    return footage_->frameAt(seconds).value_or(Image());
}

Image SpaceEffect::apply(const Image& image, double time) const {
    // Footage that never loaded: the frame as it is, without the zoom.
    if (!footage_ || !footage_->hasVideo())
        return image;
    return effects::blendFootage(*this, image, overlayFrame(footageTime(time)), kBlendFilter);
}

}  // namespace vantro
