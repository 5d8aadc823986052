#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Imaging/PixelBuffer.h"
#include "Imaging/YuvConversion.h"

namespace vantro::testing {

// A picture's Y'CbCr 4:2:0 planes, tightly packed, as an export writes them.
struct YuvPlanes {
    int width, height, cw, ch;
    std::vector<uint8_t> y, u, v;
    YuvPlanes(int w, int h)
        : width(w),
          height(h),
          cw((w + 1) / 2),
          ch((h + 1) / 2),
          y(static_cast<size_t>(w) * h),
          u(static_cast<size_t>(cw) * ch),
          v(u.size()) {}
};

// The colour path: RGBA pixels converted a pair of rows at a time, as the export did before it
// rendered gray looks from the decoded planes.
inline YuvPlanes planesThroughColours(const PixelBuffer& rgba) {
    YuvPlanes p(rgba.width, rgba.height);
    for (int j = 0; j < p.height; j += 2) {
        const bool pair = j + 1 < p.height;
        imaging::rgbaToYUV420Rows(
            rgba.row(j), pair ? rgba.row(j + 1) : nullptr, p.width,
            p.y.data() + static_cast<size_t>(j) * p.width,
            pair ? p.y.data() + static_cast<size_t>(j + 1) * p.width : nullptr,
            p.u.data() + static_cast<size_t>(j / 2) * p.cw,
            p.v.data() + static_cast<size_t>(j / 2) * p.cw);
    }
    return p;
}

// The largest difference of one sample between two pictures of the same size.
inline int largestDifference(const YuvPlanes& a, const YuvPlanes& b) {
    int largest = 0;
    auto plane = [&](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
        for (size_t i = 0; i < x.size(); ++i)
            largest = std::max(largest, std::abs(int(x[i]) - int(y[i])));
    };
    plane(a.y, b.y);
    plane(a.u, b.u);
    plane(a.v, b.v);
    return largest;
}

}  // namespace vantro::testing
