/*
 * Checks the inputs and wraps the input's node in one vignette node, which receives the centre,
 * falloff and power worked out here. A missing input gives no image, while an empty or infinite
 * picture or an unusable number hands the input back as it is.
 */
#include "Imaging/VignetteFilter.h"

#include <cmath>

#include "Imaging/ImageNode.h"

namespace vantro::imaging {

std::optional<Image> VignetteFilter::outputImage() const {
    auto input = imageInput("inputImage");
    auto intensity = numberInput("inputIntensity", 0.0);
    auto radius = numberInput("inputRadius", 1.0);
    if (!input || !intensity || !radius)
        return std::nullopt;
    Rect e = input->extent();
    if (input->isEmpty() || e.isInfinite() || !std::isfinite(*intensity) ||
        !std::isfinite(*radius) || *intensity == 0 || *radius <= 0)
        return *input;
    // A 1920×1080 extent gives about 1101, so d²·falloff reaches 1 in the corners.
    double halfDiagonal = 0.5 * std::hypot(e.width, e.height);
    if (!std::isfinite(halfDiagonal) || !(halfDiagonal > 0))
        return *input;
    // n² = d²·falloff with d the distance in pixels; the power of n² is √radius.
    double falloff = 1 / (halfDiagonal * halfDiagonal);
    Point center{e.x + e.width / 2, e.y + e.height / 2};
    return Image(std::make_shared<VignetteNode>(input->node(), center, falloff, std::sqrt(*radius),
                                                *intensity));
}

}  // namespace vantro::imaging
