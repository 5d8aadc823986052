/*
 * Masks the frame with three colour images by taking minimums, then joins the copies again by
 * taking maximums, with red moved right and blue moved up by the same distance. Green stays in
 * place as the reference. A missing image or a failed blend returns the frame unchanged and
 * unzoomed.
 */
#include "Effects/SeparateEffect.h"

#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"
#include "Imaging/Random.h"

namespace vantro {

SeparateEffect::SeparateEffect(double width, double height)
    : EffectType(width, height),
      greenImage_(Image::fromResource("green")),
      redImage_(Image::fromResource("red")),
      blueImage_(Image::fromResource("blue")) {}

Color SeparateEffect::timeLineColor() const {
    return vantro::timeLineColor(Effect::separate);
}

Image SeparateEffect::apply(const Image& frame, double) const {
    if (!greenImage_ || !redImage_ || !blueImage_)
        return frame;
    return applyWithShift(frame, randomUniform(0, 45));
}

Image SeparateEffect::applyWithShift(const Image& frame, double d) const {
    if (!greenImage_ || !redImage_ || !blueImage_)
        return frame;
    Size size = frame.extent().size();
    auto g = effects::blend(FilterName::minimumCompositing, effects::stretched(*greenImage_, size),
                            frame);
    auto rd =
        effects::blend(FilterName::minimumCompositing, effects::stretched(*redImage_, size), frame);
    auto bl = effects::blend(FilterName::minimumCompositing, effects::stretched(*blueImage_, size),
                             frame);
    if (!g || !rd || !bl)
        return frame;
    // With d = 30, the leftmost 30 columns get no red and, after the next step, the lowest 30 rows
    // get no blue.
    auto x = effects::blend(FilterName::maximumCompositing, rd->translated(d, 0), *g);
    if (!x)
        return frame;
    auto y = effects::blend(FilterName::maximumCompositing, bl->translated(0, d), *x);
    if (!y)
        return frame;
    // The shifted copies stick out at the right and top; cropping restores the frame's rectangle
    // before the zoom.
    return zoomIn(y->cropped(frame.extent()));
}

}  // namespace vantro
