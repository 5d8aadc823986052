#pragma once

#include <cstdint>
#include <vector>

#include "Imaging/Geometry.h"
#include "Imaging/PixelBuffer.h"

namespace vantro::imaging {

// Texel columns and weights per output column, for mappings whose x does not depend on the
// output row (no rotation or shear); made once per render and shared by its threads.
struct ColumnTable {
    std::vector<int32_t> x0, x1;
    std::vector<float> fx;
};

ColumnTable makeColumnTable(const PixelBuffer& pixels, const AffineTransform& map, int outputWidth);

// Samples a bitmap for the output pixels lo...hi-1 of one output row (centre y = py) into
// premultiplied RGBA floats at out[0...]. `map` takes output pixel centres into the bitmap's
// image space (y up). Bilinear between texel centres, clamped at the bitmap's border (callers
// only ask for pixels whose centre lies inside the extent); an integer offset copies texels.
// `columns` may be null; `opaque` says every alpha is 255.
void sampleRasterRow(const PixelBuffer& pixels, const AffineTransform& map,
                     const ColumnTable* columns, bool opaque, double py, int lo, int hi, float* out,
                     std::vector<float>& scratch);

}  // namespace vantro::imaging
