/*
 * Tiles four half-size copies of the frame over the frame itself, multiplies the tint stretched to
 * the frame's size over that, and zooms the result. Without a tint, or when a blend gives nothing,
 * the input comes back unzoomed.
 */
#include "Effects/ColorPopEffect.h"

#include "Effects/Effect.h"
#include "Effects/FilterSteps.h"

namespace vantro {

ColorPopEffect::ColorPopEffect(double width, double height, std::optional<Image> color1)
    : EffectType(width, height), color1_(std::move(color1)) {}

Color ColorPopEffect::timeLineColor() const {
    return vantro::timeLineColor(Effect::colorPop);
}

Image ColorPopEffect::apply(const Image& frame, double) const {
    if (!color1_)
        return frame;
    Rect e = frame.extent();
    Image c = effects::stretched(*color1_, e.size());
    double w = e.width, h = e.height;
    Image half = frame.scaled(0.5, 0.5);
    // Bottom-left, top-left, top-right, bottom-right.
    const Point corners[] = {{0, 0}, {0, h / 2}, {w / 2, h / 2}, {w / 2, 0}};
    // Source-atop paints only where the background has coverage, so the chain starts from the
    // frame and not from an empty image.
    Image r = frame;
    for (Point p : corners) {
        auto next = effects::blend(FilterName::sourceAtopCompositing, half.translated(p.x, p.y), r);
        if (!next)
            return frame;
        r = *next;
    }
    auto tinted = effects::blend(FilterName::multiplyBlendMode, c, r);
    if (!tinted)
        return frame;
    return zoomIn(*tinted);
}

}  // namespace vantro
