/*
 * Runs the effects that differ only in their FootageLook. For each frame, apply turns the output
 * time into a footage time by the look's clock, fetches the overlay for it and passes both images
 * to blendFootage with the look's filter.
 */
#include "Effects/FootageEffect.h"

#include "Effects/FootageBlend.h"
#include "Effects/FootageTime.h"

namespace vantro {

FootageEffect::FootageEffect(const FootageLook& look, double width, double height)
    : FootageEffect(look, width, height,
                    FootageFrames::openResource(look.footageName, {width, height})) {}

// The look is kept by reference, so it must outlive the effect, as the rows of kFootageLooks do. A
// null footage becomes one without video, so the accessors can use footage_ without a check.
FootageEffect::FootageEffect(const FootageLook& look, double width, double height,
                             std::shared_ptr<const FootageFrames> footage)
    : EffectType(width, height),
      look_(look),
      footage_(footage ? std::move(footage)
                       : std::make_shared<FootageFrames>(nullptr, Size{width, height}, nullptr)) {}

Color FootageEffect::timeLineColor() const {
    return vantro::timeLineColor(look_.effect);
}

double FootageEffect::footageTime(double t) const {
    // The clocks part ways after two durations. With 10 seconds of footage, t = 12 gives 2 on
    // both, but t = 25 gives 15 when restarting once and 5 when looping.
    switch (look_.clock) {
        case FootageClock::restartingOnce:
            return footageTimeRestartingOnce(t, duration());
        case FootageClock::looping:
            return footageTimeLooping(t, duration());
    }
    return t;
}

Image FootageEffect::overlayFrame(double seconds) const {
    return footage_->frameAt(seconds).value_or(Image());
}

Image FootageEffect::apply(const Image& image, double time) const {
    // Footage that never loaded: the frame as it is, without the zoom.
    if (!footage_ || !footage_->hasVideo())
        return image;
    // overlayFrame is virtual, so an override supplies the picture here, but only when the footage
    // has video.
    return effects::blendFootage(*this, image, overlayFrame(footageTime(time)), look_.blendFilter);
}

}  // namespace vantro
