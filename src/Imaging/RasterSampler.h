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
    // Fixed-point weights of texels x0 and x0 + 1 in 1/16384, packed as two int16 (x0's in the
    // low half) the way the SIMD pass multiplies them; all on x0 where x1 is x0.
    std::vector<int32_t> weights;
    // Every output takes a whole texel, the next one along: a row is a copy.
    bool copies = false;
};

ColumnTable makeColumnTable(const PixelBuffer& pixels, const AffineTransform& map, int outputWidth);
// The same for a source `sourceWidth` texels wide.
ColumnTable makeColumnTable(int sourceWidth, const AffineTransform& map, int outputWidth);
// The same along any axis: output i samples source position step·i + first (texel centres at
// integers), of sourceCount texels.
ColumnTable makeLineTable(int sourceCount, double step, double first, int outputCount);
// For a quarter-turned mapping (a = d = 0): the two source columns of the output row at py and
// the fixed-point weight of the second.
void fixedPointColumns(int sourceWidth, const AffineTransform& map, double py, int& x0, int& x1,
                       int& weight);

// The two source rows of the output row at py (y up) under an axis-aligned `map`, and the fixed-
// point weight of the second in 1/16384, as the fixed-point samplers blend them.
void fixedPointRows(int sourceHeight, const AffineTransform& map, double py, int& y0, int& y1,
                    int& weight);

// Samples a bitmap for the output pixels lo...hi-1 of one output row (centre y = py) into
// premultiplied RGBA floats at out[0...]. `map` takes output pixel centres into the bitmap's
// image space (y up). Bilinear between texel centres, clamped at the bitmap's border (callers
// only ask for pixels whose centre lies inside the extent); an integer offset copies texels.
// `columns` may be null; `opaque` says every alpha is 255.
void sampleRasterRow(const PixelBuffer& pixels, const AffineTransform& map,
                     const ColumnTable* columns, bool opaque, double py, int lo, int hi, float* out,
                     std::vector<float>& scratch);

// Renders that end in bytes sample opaque bitmaps under axis-aligned mappings of at most 4:1
// shrink in fixed point (weights in 1/16384, levels in 1/128): this says whether `map` allows it.
bool fixedPointSampling(const PixelBuffer& pixels, const AffineTransform& map);

// Fixed-point sampling of an opaque bitmap (see fixedPointSampling) for output pixels lo...hi-1
// of the row at py, as 8-bit RGBA at out[0...]. False, with `out` partly written, when a texel
// the row reads is not opaque after all. Integer offsets copy texels exactly.
bool sampleOpaqueRow8(const PixelBuffer& pixels, const AffineTransform& map,
                      const ColumnTable& columns, double py, int lo, int hi, uint8_t* out,
                      std::vector<int16_t>& scratch);
// The same values as premultiplied floats (alpha 1), chosen so that converting them to bytes
// gives exactly what sampleOpaqueRow8 writes: a layer shown unchanged through a composite
// renders the same bytes as the layer alone.
bool sampleOpaqueRowFixed(const PixelBuffer& pixels, const AffineTransform& map,
                          const ColumnTable& columns, double py, int lo, int hi, float* out,
                          std::vector<int16_t>& scratch);

}  // namespace vantro::imaging
