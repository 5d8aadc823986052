/*
 * Checks the filter's inputs and wraps them in a StripesNode, which describes the pattern without
 * making any pixels. Colours are premultiplied here because the evaluator mixes them as they are.
 */
#include "Imaging/StripesGeneratorFilter.h"

#include <algorithm>
#include <cmath>

#include "Imaging/ImageNode.h"

namespace vantro::imaging {

namespace {

Rgba premultiplied(const FilterColor& c) {
    // NaN is tested first because clamp would let it through.
    auto unit = [](double v) { return std::isnan(v) ? 0.0f : float(std::clamp(v, 0.0, 1.0)); };
    float a = unit(c.a);
    return {unit(c.r) * a, unit(c.g) * a, unit(c.b) * a, a};
}

}  // namespace

std::optional<Image> StripesGeneratorFilter::outputImage() const {
    auto color0 = colorInput("inputColor0", {1, 1, 1, 1});
    auto color1 = colorInput("inputColor1", {0, 0, 0, 1});
    auto width = numberInput("inputWidth", 80);
    auto sharpness = numberInput("inputSharpness", 1);
    auto center = pointInput("inputCenter", {150, 150});
    if (!color0 || !color1 || !width || !sharpness || !center)
        return std::nullopt;
    // The width is later a divisor. Only the centre's x matters, so y goes unchecked; infinite
    // sharpness is clamped below.
    if (!std::isfinite(*width) || !(*width > 0) || !std::isfinite(center->x) ||
        std::isnan(*sharpness))
        return std::nullopt;
    return Image(std::make_shared<StripesNode>(premultiplied(*color0), premultiplied(*color1),
                                               center->x, *width,
                                               std::clamp(*sharpness, 0.0, 1.0)));
}

}  // namespace vantro::imaging
