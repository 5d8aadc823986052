#include "Imaging/ImageNode.h"

#include <bit>
#include <cstring>

#include "Imaging/PlanarConversion.h"

namespace vantro::imaging {

const std::shared_ptr<const PixelBuffer>& PixelsNode::pixels() const {
    // Concurrent first callers wait here until the conversion is done. A node built from a bitmap
    // has its pixels from construction and skips this.
    if (planar)
        std::call_once(converted_, [this] { pixels_ = planarToRGBA(*planar); });
    return pixels_;
}

bool PixelsNode::isOpaque() const {
    // Relaxed order is enough: the flag guards no other data, and threads that scan at the same
    // time store the same answer.
    int known = opacity_.load(std::memory_order_relaxed);
    if (known >= 0)
        return known == 1;
    // Planar nodes start with opacity 1 and return above, so pixels_ is set whenever this is
    // reached.
    const PixelBuffer* pixels = pixels_.get();
    bool opaque = true;
    for (int y = 0; y < pixels->height && opaque; ++y) {
        const uint8_t* row = pixels->row(y);
        if constexpr (std::endian::native == std::endian::little) {
            // RGBA read as one word: alpha is the top byte.
            uint32_t all = 0xFFFFFFFFu;
            for (int x = 0; x < pixels->width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + 4 * x, 4);
                // The top byte stays 0xFF only if each alpha in the row is 0xFF; a single 0xFE
                // clears a bit for good.
                all &= v;
            }
            opaque = (all >> 24) == 0xFF;
        } else {
            for (int x = 0; x < pixels->width && opaque; ++x)
                opaque = row[4 * x + 3] == 255;
        }
    }
    opacity_.store(opaque ? 1 : 0, std::memory_order_relaxed);
    return opaque;
}

const std::vector<uint8_t>& PixelsNode::clearRows() const {
    std::call_once(clearScanned_, [this] {
        if (planar || pixels_->opaque)
            return;
        std::vector<uint8_t> clear(static_cast<size_t>(pixels_->height), 0);
        bool any = false;
        for (int y = 0; y < pixels_->height; ++y) {
            const uint8_t* row = pixels_->row(y);
            bool all = true;
            for (int x = 0; x < pixels_->width && all; ++x)
                all = row[4 * x + 3] == 0;
            clear[static_cast<size_t>(y)] = all;
            any = any || all;
        }
        if (any)
            clearRows_ = std::move(clear);
    });
    return clearRows_;
}

}  // namespace vantro::imaging
