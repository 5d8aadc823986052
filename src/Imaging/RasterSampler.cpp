#include "Imaging/RasterSampler.h"

#include <algorithm>
#include <cmath>

#include "Imaging/PixelSimd.h"

namespace vantro::imaging {

namespace {

// Texel coordinates: integers at texel centres, rows counted from the top. This is the one
// place where y-up image space meets the top-down bitmap.
struct TexelMapping {
    double ax, bx, ay, by;
    TexelMapping(const PixelBuffer& px, const AffineTransform& m, double py)
        : ax(m.a),
          bx(m.a * 0.5 + m.c * py + m.tx - 0.5),
          ay(-m.b),
          by(px.height - 0.5 - (m.b * 0.5 + m.d * py + m.ty)) {}
};

// The two texel indices around t, clamped to 0...last, and the weight of the second.
inline void split(double t, int last, int& i0, int& i1, float& f) {
    if (!(t > -1)) {
        i0 = i1 = 0;
        f = 0;
        return;
    }
    if (t >= last) {
        i0 = i1 = last;
        f = 0;
        return;
    }
    int i = static_cast<int>(t + 1) - 1;  // floor, t > −1
    f = static_cast<float>(t - i);
    i0 = std::max(i, 0);
    i1 = std::min(i + 1, last);
}

// Video frames are opaque: the cheap conversion is taken texel by texel even when nobody has
// scanned the bitmap (the branch predicts perfectly on such frames).
template <bool Opaque>
inline Px texel(const uint8_t* p) {
    return Opaque || p[3] == 255 ? opaqueTexel(p) : premultipliedTexel(p);
}

template <bool Opaque>
void copyRow(const uint8_t* src, int count, float* out) {
    for (int i = 0; i < count; ++i)
        storePx(out + 4 * i, texel<Opaque>(src + 4 * i));
}

template <bool Opaque>
void lerpRows(const uint8_t* r0, const uint8_t* r1, float fy, int count, float* out) {
    for (int i = 0; i < count; ++i)
        storePx(out + 4 * i, lerpPx(texel<Opaque>(r0 + 4 * i), texel<Opaque>(r1 + 4 * i), fy));
}

template <bool Opaque>
void sampleGeneral(const PixelBuffer& px, const TexelMapping& t, int lo, int hi, float* out) {
    const int lastX = px.width - 1, lastY = px.height - 1;
    for (int i = lo; i < hi; ++i) {
        int x0, x1, y0, y1;
        float fx, fy;
        split(t.ax * i + t.bx, lastX, x0, x1, fx);
        split(t.ay * i + t.by, lastY, y0, y1, fy);
        const uint8_t* r0 = px.row(y0);
        const uint8_t* r1 = px.row(y1);
        Px top = lerpPx(texel<Opaque>(r0 + 4 * x0), texel<Opaque>(r0 + 4 * x1), fx);
        Px bottom = lerpPx(texel<Opaque>(r1 + 4 * x0), texel<Opaque>(r1 + 4 * x1), fx);
        storePx(out + 4 * (i - lo), lerpPx(top, bottom, fy));
    }
}

}  // namespace

ColumnTable makeColumnTable(const PixelBuffer& px, const AffineTransform& map, int outputWidth) {
    ColumnTable table;
    table.x0.resize(outputWidth);
    table.x1.resize(outputWidth);
    table.fx.resize(outputWidth);
    const double bx = map.a * 0.5 + map.tx - 0.5;
    for (int i = 0; i < outputWidth; ++i)
        split(map.a * i + bx, px.width - 1, table.x0[i], table.x1[i], table.fx[i]);
    return table;
}

namespace {

template <bool Opaque>
void sampleRow(const PixelBuffer& px, const AffineTransform& map, const ColumnTable* columns,
               double py, int lo, int hi, float* out, std::vector<float>& scratch) {
    if (hi <= lo)
        return;
    const TexelMapping t(px, map, py);
    const int lastX = px.width - 1, lastY = px.height - 1;
    const int count = hi - lo;
    if (t.ay != 0) {
        sampleGeneral<Opaque>(px, t, lo, hi, out);
        return;
    }
    int y0, y1;
    float fy;
    split(t.by, lastY, y0, y1, fy);

    const double first = t.ax * lo + t.bx;
    if (t.ax == 1 && first == std::floor(first) && fy == 0 && first >= 0 && first <= lastX) {
        int x = static_cast<int>(first);
        int n = std::min(count, px.width - x);
        copyRow<Opaque>(px.row(y0) + 4 * x, n, out);
        // Only reached past the border through rounding; repeat the last texel.
        for (int i = n; i < count; ++i)
            std::copy(out + 4 * (n - 1), out + 4 * n, out + 4 * i);
        return;
    }

    int a0, a1, b0, b1;
    float fa, fb;
    split(first, lastX, a0, a1, fa);
    split(t.ax * (hi - 1) + t.bx, lastX, b0, b1, fb);
    const int xs = std::min(a0, b0), xe = std::max(a1, b1);
    const int span = xe - xs + 1;
    if (span > 4 * count + 16) {
        // Strong minification: a lerped row would cost more than sampling pixel by pixel.
        sampleGeneral<Opaque>(px, t, lo, hi, out);
        return;
    }
    scratch.resize(static_cast<size_t>(span) * 4);
    float* row = scratch.data();
    if (fy == 0 || y0 == y1)
        copyRow<Opaque>(px.row(y0) + 4 * xs, span, row);
    else
        lerpRows<Opaque>(px.row(y0) + 4 * xs, px.row(y1) + 4 * xs, fy, span, row);

    if (columns) {
        const int32_t* x0 = columns->x0.data();
        const int32_t* x1 = columns->x1.data();
        const float* fx = columns->fx.data();
        for (int i = lo; i < hi; ++i) {
            Px p = lerpPx(loadPx(row + 4 * (x0[i] - xs)), loadPx(row + 4 * (x1[i] - xs)), fx[i]);
            storePx(out + 4 * (i - lo), p);
        }
        return;
    }
    for (int i = lo; i < hi; ++i) {
        int x0, x1;
        float fx;
        split(t.ax * i + t.bx, lastX, x0, x1, fx);
        storePx(out + 4 * (i - lo),
                lerpPx(loadPx(row + 4 * (x0 - xs)), loadPx(row + 4 * (x1 - xs)), fx));
    }
}

}  // namespace

void sampleRasterRow(const PixelBuffer& px, const AffineTransform& map, const ColumnTable* columns,
                     bool opaque, double py, int lo, int hi, float* out,
                     std::vector<float>& scratch) {
    if (opaque)
        sampleRow<true>(px, map, columns, py, lo, hi, out, scratch);
    else
        sampleRow<false>(px, map, columns, py, lo, hi, out, scratch);
}

}  // namespace vantro::imaging
