#pragma once

#include <cstdint>

namespace vantro::imaging {

// 8-bit RGBA (alpha ignored: straight colour, as the renderer writes it) → Y'CbCr 4:2:0 with the
// HD matrix (BT.709) in limited range, as H.264 encoders take it. Converts one pair of rows:
// `row1` may be null for the last row of an odd height (`y1` then too); an odd width repeats its
// last pixel for the chroma. Each chroma sample is the mean of its 2×2 pixels.
void rgbaToYUV420Rows(const uint8_t* row0, const uint8_t* row1, int width, uint8_t* y0, uint8_t* y1,
                      uint8_t* u, uint8_t* v);

}  // namespace vantro::imaging
