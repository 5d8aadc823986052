#pragma once

#include <vector>

#include "Imaging/Geometry.h"
#include "Imaging/PixelBuffer.h"

namespace vantro::imaging {

// Samples a bitmap for the output pixels lo...hi-1 of one output row (centre y = py) into
// premultiplied RGBA floats at out[0...]. `map` takes output pixel centres into the bitmap's
// image space (y up). Bilinear between texel centres, clamped at the bitmap's border (callers
// only ask for pixels whose centre lies inside the extent); an integer offset copies texels.
void sampleRasterRow(const PixelBuffer& pixels, const AffineTransform& map, double py, int lo,
                     int hi, float* out, std::vector<float>& scratch);

}  // namespace vantro::imaging
