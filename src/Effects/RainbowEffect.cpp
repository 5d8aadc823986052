#include "Effects/RainbowEffect.h"

#include <cmath>

#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"

namespace vantro {

RainbowEffect::RainbowEffect(double width, double height)
    : EffectType(width, height),
      rainbow_(effects::stretchedResource("Raindow", {width, height})),
      translationPart_(height * 0.33 * 0.25) {}

Color RainbowEffect::timeLineColor() const {
    return vantro::timeLineColor(Effect::rainbow);
}

double RainbowEffect::phase(double t) {
    if (!std::isfinite(t))
        return 0;
    // Truncation and remainder in floating point: the same values as integer arithmetic for
    // every time an integer holds, and no overflow for the rest.
    double whole = std::trunc(t);
    double a = (t - whole) + std::fmod(whole, 4.0);
    if (std::fmod(std::trunc(t / 4), 2.0) != 0)
        a = 4 - a;
    return a;
}

Image RainbowEffect::apply(const Image& frame, double t) const {
    if (!rainbow_)
        return frame;
    Image r = rainbow_->translated(0, offset(t));
    return effects::blend(FilterName::screenBlendMode, r, zoomIn(frame)).value_or(frame);
}

}  // namespace vantro
