/*
 * Tiles nine copies of the frame, each a third of its size, over the frame itself and multiplies
 * the result by a colour picture. A missing picture or a failed blend returns the original frame,
 * never a partly tiled one.
 */
#include "Effects/ColorPop9Effect.h"

#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"

namespace vantro {

ColorPop9Effect::ColorPop9Effect(double width, double height)
    : EffectType(width, height),
      color9_(effects::stretchedResource("Duo_Color_9", {width, height})),
      scaleTransform_(AffineTransform::scale(1.0 / 3.0, 1.0 / 3.0)),
      pictureWidth_(width / 3),
      pictureHeight_(height / 3) {}

Color ColorPop9Effect::timeLineColor() const {
    return vantro::timeLineColor(Effect::colorPop9);
}

Image ColorPop9Effect::apply(const Image& frame, double) const {
    if (!color9_)
        return frame;
    Image s = frame.transformed(scaleTransform_);
    Image r = frame;
    // Column by column from the bottom-left.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Each tile is laid on the previous result; for a 900 by 600 effect, i = 2 and j = 1
            // shift it by 600 and 200.
            auto next = effects::blend(FilterName::sourceAtopCompositing,
                                       s.translated(i * pictureWidth_, j * pictureHeight_), r);
            if (!next)
                return frame;
            r = *next;
        }
    }
    return effects::blend(FilterName::multiplyBlendMode, *color9_, r).value_or(frame);
}

}  // namespace vantro
