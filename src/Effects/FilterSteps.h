#pragma once

#include <optional>
#include <string>

#include "Imaging/FilterName.h"
#include "Imaging/Geometry.h"
#include "Imaging/Image.h"

namespace vantro::effects {

// blend(F, fg, bg): filter F with "inputImage" fg and "inputBackgroundImage" bg. Nothing when the
// filter cannot be made or has no output, which makes the calling effect return its input.
std::optional<Image> blend(FilterName filterName, const Image& foreground, const Image& background);

// Maps the image's extent onto (0, 0)–(size), with an independent factor per axis. Empty when
// either extent is empty or infinite.
Image stretched(const Image& image, Size size);

// A resource image stretched to `size`; nothing when it does not load or cannot be stretched.
std::optional<Image> stretchedResource(const std::string& name, Size size);

// Scales uniformly about the origin, then moves the scaled extent's corner to `origin`.
Image placed(const Image& image, double scale, Point origin);

// A frame whose sides are positive and finite: only these can be filtered meaningfully.
bool isUsableFrameSize(Size size);

}  // namespace vantro::effects
