#pragma once

#include <cstdint>
#include <memory>

namespace vantro {

// How a Y'CbCr picture's values turn into R'G'B'.
enum class YuvMatrix { bt601, bt709 };

// A decoded 8-bit Y'CbCr 4:2:0 picture, borrowed from its decoder: the planes stay valid as long
// as `owner` lives. Chroma planes are (width + 1) / 2 × (height + 1) / 2; each chroma sample
// belongs to the 2 × 2 pixels it covers. Top row first. Always opaque.
struct PlanarPicture {
    int width = 0;
    int height = 0;
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};  // Y', Cb, Cr
    int strides[3] = {0, 0, 0};
    YuvMatrix matrix = YuvMatrix::bt709;
    bool fullRange = false;
    std::shared_ptr<const void> owner;

    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }
    const uint8_t* row(int plane, int y) const {
        return planes[plane] + static_cast<ptrdiff_t>(y) * strides[plane];
    }
    // The picture carries the values the export's encoder takes as they are (BT.709, limited).
    bool isEncoderReady() const { return matrix == YuvMatrix::bt709 && !fullRange; }
};

}  // namespace vantro
