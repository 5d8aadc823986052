#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vantro {

// An 8-bit RGBA bitmap stored top row first, straight (not premultiplied) alpha, as decoders and
// PNG files give it. Immutable once wrapped in an Image.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    std::vector<uint8_t> data;
    // Producers that know every alpha is 255 (video decoders) may say so; the renderer then
    // skips hidden layers without scanning the bitmap first.
    bool opaque = false;

    static std::shared_ptr<PixelBuffer> make(int width, int height) {
        auto b = std::make_shared<PixelBuffer>();
        if (width <= 0 || height <= 0)
            return b;
        b->width = width;
        b->height = height;
        b->stride = width * 4;
        b->data.assign(static_cast<size_t>(b->stride) * height, 0);
        return b;
    }
    uint8_t* row(int y) { return data.data() + static_cast<size_t>(y) * stride; }
    const uint8_t* row(int y) const { return data.data() + static_cast<size_t>(y) * stride; }
};

}  // namespace vantro
