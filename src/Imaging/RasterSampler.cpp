#include "Imaging/RasterSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantro::imaging {

namespace {

constexpr float kInv255 = 1.0f / 255.0f;

inline void premultiply(const uint8_t* p, float* o) {
    float a = p[3] * kInv255;
    float k = a * kInv255;
    o[0] = p[0] * k;
    o[1] = p[1] * k;
    o[2] = p[2] * k;
    o[3] = a;
}

inline int clampIndex(double v, int last) {
    if (!(v > 0))
        return 0;
    if (v >= last)
        return last;
    return static_cast<int>(v);
}

void copyRow(const uint8_t* src, int count, float* out) {
    for (int i = 0; i < count; ++i)
        premultiply(src + 4 * i, out + 4 * i);
}

// Vertical lerp of two texel rows into premultiplied floats.
void lerpRows(const uint8_t* r0, const uint8_t* r1, float fy, int count, float* out) {
    const float w0 = (1 - fy) * kInv255, w1 = fy * kInv255;
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = r0 + 4 * i;
        const uint8_t* q = r1 + 4 * i;
        float a0 = p[3] * w0, a1 = q[3] * w1;
        out[4 * i + 0] = (p[0] * a0 + q[0] * a1) * kInv255;
        out[4 * i + 1] = (p[1] * a0 + q[1] * a1) * kInv255;
        out[4 * i + 2] = (p[2] * a0 + q[2] * a1) * kInv255;
        out[4 * i + 3] = a0 + a1;
    }
}

void sampleGeneral(const PixelBuffer& px, double ax, double bx, double ay, double by, int lo,
                   int hi, float* out) {
    const int lastX = px.width - 1, lastY = px.height - 1;
    float t00[4], t10[4], t01[4], t11[4];
    for (int i = lo; i < hi; ++i) {
        double tx = ax * i + bx, ty = ay * i + by;
        double fx0 = std::floor(tx), fy0 = std::floor(ty);
        float fx = static_cast<float>(tx - fx0), fy = static_cast<float>(ty - fy0);
        int x0 = clampIndex(fx0, lastX), x1 = clampIndex(fx0 + 1, lastX);
        int y0 = clampIndex(fy0, lastY), y1 = clampIndex(fy0 + 1, lastY);
        const uint8_t* r0 = px.row(y0);
        const uint8_t* r1 = px.row(y1);
        premultiply(r0 + 4 * x0, t00);
        premultiply(r0 + 4 * x1, t10);
        premultiply(r1 + 4 * x0, t01);
        premultiply(r1 + 4 * x1, t11);
        float* o = out + 4 * (i - lo);
        for (int c = 0; c < 4; ++c) {
            float top = t00[c] + (t10[c] - t00[c]) * fx;
            float bottom = t01[c] + (t11[c] - t01[c]) * fx;
            o[c] = top + (bottom - top) * fy;
        }
    }
}

}  // namespace

void sampleRasterRow(const PixelBuffer& px, const AffineTransform& map, double py, int lo, int hi,
                     float* out, std::vector<float>& scratch) {
    if (hi <= lo)
        return;
    // Texel coordinates: integers at texel centres, rows counted from the top. This is the one
    // place where y-up image space meets the top-down bitmap.
    const double ax = map.a, bx = map.a * 0.5 + map.c * py + map.tx - 0.5;
    const double ay = -map.b, by = px.height - 0.5 - (map.b * 0.5 + map.d * py + map.ty);
    const int lastX = px.width - 1, lastY = px.height - 1;
    const int count = hi - lo;

    if (ay != 0) {
        sampleGeneral(px, ax, bx, ay, by, lo, hi, out);
        return;
    }
    const double fy0 = std::floor(by);
    const float fy = static_cast<float>(by - fy0);
    const int y0 = clampIndex(fy0, lastY), y1 = clampIndex(fy0 + 1, lastY);

    const double first = ax * lo + bx;
    if (ax == 1 && first == std::floor(first) && fy == 0) {
        int x = clampIndex(first, lastX);
        int n = std::min(count, px.width - x);
        copyRow(px.row(y0) + 4 * x, n, out);
        // Only reached past the border through rounding; repeat the last texel.
        for (int i = n; i < count; ++i)
            std::copy(out + 4 * (n - 1), out + 4 * n, out + 4 * i);
        return;
    }

    const double last = ax * (hi - 1) + bx;
    const int xs = clampIndex(std::floor(std::min(first, last)), lastX);
    const int xe = clampIndex(std::floor(std::max(first, last)) + 1, lastX);
    const int span = xe - xs + 1;
    if (span > 4 * count + 16) {
        // Strong minification: a lerped row would cost more than sampling pixel by pixel.
        sampleGeneral(px, ax, bx, ay, by, lo, hi, out);
        return;
    }
    scratch.resize(static_cast<size_t>(span) * 4);
    float* row = scratch.data();
    if (fy == 0 || y0 == y1)
        copyRow(px.row(y0) + 4 * xs, span, row);
    else
        lerpRows(px.row(y0) + 4 * xs, px.row(y1) + 4 * xs, fy, span, row);

    for (int i = 0; i < count; ++i) {
        double tx = ax * (lo + i) + bx;
        double f0 = std::floor(tx);
        float fx = static_cast<float>(tx - f0);
        int x0 = clampIndex(f0, lastX) - xs, x1 = clampIndex(f0 + 1, lastX) - xs;
        const float* p = row + 4 * x0;
        const float* q = row + 4 * x1;
        float* o = out + 4 * i;
        o[0] = p[0] + (q[0] - p[0]) * fx;
        o[1] = p[1] + (q[1] - p[1]) * fx;
        o[2] = p[2] + (q[2] - p[2]) * fx;
        o[3] = p[3] + (q[3] - p[3]) * fx;
    }
}

}  // namespace vantro::imaging
