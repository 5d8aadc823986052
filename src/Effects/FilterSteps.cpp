/*
 * Small building blocks for the effects: a two-image blend, and scaling that puts the result at a
 * known position. Failure is reported by value, as nullopt from the blend and the resource loader
 * and as an empty image from the geometry helpers, so callers have to check for it.
 */
#include "Effects/FilterSteps.h"

#include <cmath>

#include "Imaging/Filter.h"

namespace vantro::effects {

std::optional<Image> blend(FilterName filterName, const Image& foreground,
                           const Image& background) {
    auto filter = Filter::make(filterName);
    if (!filter)
        return std::nullopt;
    filter->setValue("inputImage", foreground);
    filter->setValue("inputBackgroundImage", background);
    return filter->outputImage();
}

Image stretched(const Image& image, Size size) {
    Rect e = image.extent();
    if (image.isEmpty() || e.isInfinite() || !isUsableFrameSize(size))
        return Image();
    // Scaling is about the origin, so the corner has to move there first. An extent at (10, 20) of
    // 100 × 50 stretched to 200 × 200 takes factors 2 and 4; unmoved, its corner would land at
    // (20, 80).
    return image.translated(-e.x, -e.y).scaled(size.width / e.width, size.height / e.height);
}

std::optional<Image> stretchedResource(const std::string& name, Size size) {
    auto image = Image::fromResource(name);
    if (!image)
        return std::nullopt;
    Image s = stretched(*image, size);
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

Image placed(const Image& image, double scale, Point origin) {
    if (image.isEmpty() || !std::isfinite(scale) || !(scale > 0))
        return Image();
    Image scaled = image.scaled(scale, scale);
    Rect e = scaled.extent();
    if (scaled.isEmpty() || e.isInfinite())
        return Image();
    // The corner is measured after scaling because scaling moves it too: at scale 2 a corner at x
    // = 10 sits at 20, and that is what must be subtracted.
    return scaled.translated(origin.x - e.x, origin.y - e.y);
}

bool isUsableFrameSize(Size size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 &&
           size.height > 0;
}

}  // namespace vantro::effects
