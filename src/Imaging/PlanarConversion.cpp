#include "Imaging/PlanarConversion.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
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

}  // namespace

std::shared_ptr<PixelBuffer> planarToRGBA(const PlanarPicture& p) {
    auto out = std::make_shared<PixelBuffer>();
    if (p.width <= 0 || p.height <= 0)
        return out;
    out->width = p.width;
    out->height = p.height;
    out->stride = p.width * 4;
    out->opaque = true;
    // Every byte is written below: no zeroing first.
    out->data.resize(static_cast<size_t>(out->stride) * p.height);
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
