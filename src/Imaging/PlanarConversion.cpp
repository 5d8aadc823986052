#include "Imaging/PlanarConversion.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace vantro::imaging {

namespace {

constexpr int kShift = 16;

struct Coefficients {
    int y, rv, gu, gv, bu;
    int yOffset;
};

Coefficients coefficientsFor(const PlanarPicture& p) {
    const double kr = p.matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = p.matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    const double luma = p.fullRange ? 1.0 : 255.0 / 219;
    const double chroma = p.fullRange ? 1.0 : 255.0 / 224;
    auto fixed = [](double v) {
        return static_cast<int>(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5));
    };
    return {fixed(luma),
            fixed(chroma * 2 * (1 - kr)),
            fixed(-chroma * 2 * kb * (1 - kb) / kg),
            fixed(-chroma * 2 * kr * (1 - kr) / kg),
            fixed(chroma * 2 * (1 - kb)),
            p.fullRange ? 0 : 16};
}

inline uint8_t clampByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void convertRow(const PlanarPicture& p, const Coefficients& k, int y, uint8_t* out,
                std::vector<int>& terms) {
    const uint8_t* ys = p.row(0, y);
    const uint8_t* us = p.row(1, y / 2);
    const uint8_t* vs = p.row(2, y / 2);
    const int cw = p.chromaWidth();
    terms.resize(static_cast<size_t>(cw) * 3);
    int* r = terms.data();
    int* g = r + cw;
    int* b = g + cw;
    constexpr int kRound = 1 << (kShift - 1);
    for (int c = 0; c < cw; ++c) {
        const int u = us[c] - 128, v = vs[c] - 128;
        r[c] = k.rv * v + kRound;
        g[c] = k.gu * u + k.gv * v + kRound;
        b[c] = k.bu * u + kRound;
    }
    for (int x = 0; x < p.width; ++x) {
        const int l = k.y * (ys[x] - k.yOffset);
        const int c = x >> 1;
        uint8_t* o = out + 4 * x;
        o[0] = clampByte((l + r[c]) >> kShift);
        o[1] = clampByte((l + g[c]) >> kShift);
        o[2] = clampByte((l + b[c]) >> kShift);
        o[3] = 255;
    }
}

// Converted frames come and go once a frame: up to this many bytes of them are kept for the next
// one, so the steady state neither allocates nor clears frame memory (an 8K frame is not kept).
constexpr size_t kSpareBytes = size_t{40} << 20;

class SpareBuffers {
  public:
    std::shared_ptr<PixelBuffer> take(int width, int height) {
        const size_t bytes = static_cast<size_t>(width) * 4 * height;
        PixelBuffer* b = nullptr;
        {
            std::lock_guard lock(mutex_);
            for (auto it = spare_.begin(); it != spare_.end(); ++it) {
                if ((*it)->data.size() == bytes) {
                    b = *it;
                    held_ -= bytes;
                    spare_.erase(it);
                    break;
                }
            }
        }
        if (!b) {
            b = new PixelBuffer;
            b->data.resize(bytes);
        }
        b->width = width;
        b->height = height;
        b->stride = width * 4;
        b->opaque = true;
        return std::shared_ptr<PixelBuffer>(b, [this](PixelBuffer* done) { give(done); });
    }

  private:
    void give(PixelBuffer* b) {
        {
            std::lock_guard lock(mutex_);
            if (held_ + b->data.size() <= kSpareBytes) {
                held_ += b->data.size();
                spare_.push_back(b);
                return;
            }
        }
        delete b;
    }

    std::mutex mutex_;
    std::vector<PixelBuffer*> spare_;
    size_t held_ = 0;
};

// Lives for the whole run: buffers may come back during exit.
SpareBuffers& spareBuffers() {
    static SpareBuffers* buffers = new SpareBuffers;
    return *buffers;
}

}  // namespace

std::shared_ptr<PixelBuffer> planarToRGBA(const PlanarPicture& p) {
    if (p.width <= 0 || p.height <= 0)
        return std::make_shared<PixelBuffer>();
    // Every byte is written below: a reused buffer needs no clearing.
    auto out = spareBuffers().take(p.width, p.height);
    const Coefficients k = coefficientsFor(p);
    tbb::parallel_for(tbb::blocked_range<int>(0, p.height, 16),
                      [&](const tbb::blocked_range<int>& rows) {
                          std::vector<int> terms;
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              convertRow(p, k, y, out->row(y), terms);
                      });
    return out;
}

}  // namespace vantro::imaging
