#pragma once

#include <memory>

#include "Imaging/PixelBuffer.h"
#include "Imaging/PlanarPicture.h"

namespace vantro::imaging {

// The picture as opaque 8-bit RGBA for recipes that need colours (blends, filters, turns). Each
// chroma sample colours the 2 × 2 pixels it covers, so a 2 × 2 average of the result gives the
// chroma back: the direct planar resampler relies on that to match this path. Rounded to
// nearest, clamped; rows converted in parallel.
std::shared_ptr<PixelBuffer> planarToRGBA(const PlanarPicture& picture);

}  // namespace vantro::imaging
