#pragma once

// Small bitmaps and renders for the imaging tests.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Imaging/Image.h"
#include "Imaging/PixelBuffer.h"
#include "Imaging/Renderer.h"

namespace vantro::testing {

using Rgba8 = std::array<uint8_t, 4>;

// A bitmap whose texel (x, row) from the top is f(x, row).
template <typename F>
std::shared_ptr<PixelBuffer> makePixels(int width, int height, F&& f) {
    auto p = PixelBuffer::make(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba8 c = f(x, y);
            std::copy(c.begin(), c.end(), p->row(y) + 4 * x);
        }
    }
    return p;
}

// Every texel different: red = x, green = row from the top, blue = 7·x + 3·row.
inline std::shared_ptr<PixelBuffer> codedPixels(int width, int height) {
    return makePixels(width, height, [](int x, int y) {
        return Rgba8{uint8_t(x), uint8_t(y), uint8_t(7 * x + 3 * y), 255};
    });
}

inline Rgba8 pixelAt(const PixelBuffer& p, int x, int rowFromTop) {
    const uint8_t* q = p.row(rowFromTop) + 4 * x;
    return {q[0], q[1], q[2], q[3]};
}

// One premultiplied float pixel of a render.
inline std::array<float, 4> floatAt(const std::vector<float>& v, int width, int x, int row) {
    size_t i = (static_cast<size_t>(row) * width + x) * 4;
    return {v[i], v[i + 1], v[i + 2], v[i + 3]};
}

inline Renderer& testRenderer() {
    static Renderer r(2);
    return r;
}

}  // namespace vantro::testing
