#include "Imaging/RasterSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Imaging/CpuFeatures.h"
#include "Imaging/PixelSimd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

namespace {

constexpr int kUnitWeight = 1 << 14;

#if defined(VANTRO_AVX2)
#define VANTRO_AVX2_COLUMNS 1

// Two 8-bit texels → premultiplied floats, premultipliedTexel's steps (which opaqueTexel's
// give bit for bit at alpha 255).
__attribute__((target("avx2"), always_inline)) inline __m256 premultipliedTexels2(
    const uint8_t* p) {
    const __m256 c = _mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    const __m256 k = _mm256_mul_ps(_mm256_permute_ps(c, 0xFF), _mm256_set1_ps(1.0f / 65025.0f));
    return _mm256_mul_ps(c, _mm256_blend_ps(k, _mm256_set1_ps(1.0f / 255.0f), 0x88));
}

// lerpPx's steps, two pixels a register.
__attribute__((target("avx2"), always_inline)) inline __m256 lerp2(__m256 a, __m256 b, __m256 t) {
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t));
}

// lerpRows two texels a register; returns how many texels it wrote.
__attribute__((target("avx2"))) int lerpRowsAvx2(const uint8_t* r0, const uint8_t* r1, float fy,
                                                 int count, float* out) {
    const __m256 t = _mm256_set1_ps(fy);
    int i = 0;
    for (; i + 2 <= count; i += 2)
        _mm256_storeu_ps(out + 4 * i, lerp2(premultipliedTexels2(r0 + 4 * i),
                                            premultipliedTexels2(r1 + 4 * i), t));
    return i;
}

// The column lerp of a tabulated row, two pixels a register; returns how many it wrote.
__attribute__((target("avx2"))) int lerpColumnsAvx2(const float* row, const int32_t* x0,
                                                    const int32_t* x1, const float* fx, int xs,
                                                    int count, float* out) {
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m256 a = _mm256_set_m128(_mm_loadu_ps(row + 4 * (x0[i + 1] - xs)),
                                         _mm_loadu_ps(row + 4 * (x0[i] - xs)));
        const __m256 b = _mm256_set_m128(_mm_loadu_ps(row + 4 * (x1[i + 1] - xs)),
                                         _mm_loadu_ps(row + 4 * (x1[i] - xs)));
        const __m256 t = _mm256_set_m128(_mm_set1_ps(fx[i + 1]), _mm_set1_ps(fx[i]));
        _mm256_storeu_ps(out + 4 * i, lerp2(a, b, t));
    }
    return i;
}
#endif

// Texel coordinates: integers at texel centres, rows counted from the top. This is the one
// place where y-up image space meets the top-down bitmap.
struct TexelMapping {
    // Output pixel i lands on texel column ax · i + bx and row ay · i + by. The halves move
    // between pixel centres and texel indices: an identity map over 100 rows with py = 99.5 gives
    // bx = 0 and by = 0, exactly the top-left texel.
    double ax, bx, ay, by;
    TexelMapping(const PixelBuffer& px, const AffineTransform& m, double py)
        : ax(m.a),
          bx(m.a * 0.5 + m.c * py + m.tx - 0.5),
          ay(-m.b),
          by(px.height - 0.5 - (m.b * 0.5 + m.d * py + m.ty)) {}
};

// The two texel indices around t, clamped to 0...last, and the weight of the second.
inline void split(double t, int last, int& i0, int& i1, float& f) {
    // Written as a negation so that NaN also ends here instead of reaching the integer cast.
    if (!(t > -1)) {
        i0 = i1 = 0;
        f = 0;
        return;
    }
    // Also keeps huge positions away from the cast below, which would be undefined for them.
    if (t >= last) {
        i0 = i1 = last;
        f = 0;
        return;
    }
    // The cast truncates toward zero, so the position is shifted to be positive first. For t =
    // −0.25 this gives i = −1 and f = 0.75 with both indices clamped to 0; callers must therefore
    // not take a nonzero f to mean two different texels.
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
    int i = 0;
#if defined(VANTRO_AVX2_COLUMNS)
    if (hasAvx2())
        i = lerpRowsAvx2(r0, r1, fy, count, out);
#endif
    for (; i < count; ++i)
        storePx(out + 4 * i, lerpPx(texel<Opaque>(r0 + 4 * i), texel<Opaque>(r1 + 4 * i), fy));
}

// Finds both coordinates afresh for each pixel and reads four texels, so the cost depends on the
// output count and not on how much source the row spans.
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
    return makeColumnTable(px.width, map, outputWidth);
}

// Gives the same vertical position as TexelMapping, with the weight in 1/16384. It leaves out the
// change along the output row, so it holds for maps with b = 0.
void fixedPointRows(int sourceHeight, const AffineTransform& map, double py, int& y0, int& y1,
                    int& weight) {
    const double by = sourceHeight - 0.5 - (map.b * 0.5 + map.d * py + map.ty);
    float fy;
    split(by, sourceHeight - 1, y0, y1, fy);
    // At the border split can return one texel twice with a nonzero fraction; the weight is forced
    // to 0 so the second line plays no part.
    weight = y0 == y1 ? 0 : static_cast<int>(std::lround(fy * kUnitWeight));
}

ColumnTable makeColumnTable(int sourceWidth, const AffineTransform& map, int outputWidth) {
    return makeLineTable(sourceWidth, map.a, map.a * 0.5 + map.tx - 0.5, outputWidth);
}

// Serves quarter turns, where a is 0 and one output row reads along a single pair of source
// columns chosen by py.
void fixedPointColumns(int sourceWidth, const AffineTransform& map, double py, int& x0, int& x1,
                       int& weight) {
    float fx;
    split(map.a * 0.5 + map.c * py + map.tx - 0.5, sourceWidth - 1, x0, x1, fx);
    weight = x0 == x1 ? 0 : static_cast<int>(std::lround(fx * kUnitWeight));
}

ColumnTable makeLineTable(int sourceCount, double step, double first, int outputCount) {
    ColumnTable table;
    table.x0.resize(outputCount);
    table.x1.resize(outputCount);
    table.fx.resize(outputCount);
    table.weights.resize(outputCount);
    table.copies = outputCount > 0;
    for (int i = 0; i < outputCount; ++i) {
        split(step * i + first, sourceCount - 1, table.x0[i], table.x1[i], table.fx[i]);
        const int w = table.x1[i] == table.x0[i]
                          ? 0
                          : static_cast<int>(std::lround(table.fx[i] * kUnitWeight));
        table.weights[i] = static_cast<int32_t>((static_cast<uint32_t>(w) << 16) |
                                                static_cast<uint32_t>(kUnitWeight - w));
        table.copies = table.copies && w == 0 && table.x0[i] == table.x0[0] + i;
    }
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
        int i = lo;
#if defined(VANTRO_AVX2_COLUMNS)
        if (hasAvx2())
            i += lerpColumnsAvx2(row, x0 + lo, x1 + lo, fx + lo, xs, hi - lo, out);
#endif
        for (; i < hi; ++i) {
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

namespace {

#if defined(VANTRO_AVX2_COLUMNS)

// Blends two output pixels, one per 128-bit lane. a and b are texel offsets within the row; each
// load takes that texel and the next, and the unpack interleaves them channel by channel so one
// multiply-add weighs both.
__attribute__((target("avx2"))) inline __m256i columnPair(const int16_t* row, int a, int b,
                                                          __m256i w, __m256i round) {
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * a));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * b));
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(va), vb, 1);
    __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_srli_si256(v, 8));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, w), round), 14);
}

// The byte column pass eight pixels at a time, with the same integer arithmetic as the SSE2
// pass (so the bytes do not depend on the processor). Returns how many pixels it wrote.
__attribute__((target("avx2"))) int blendColumnBytesAvx2(const int16_t* row, const int32_t* x0,
                                                         const int32_t* weights, int xs, int count,
                                                         uint8_t* out) {
    const __m256i round = _mm256_set1_epi32(1 << 13), half = _mm256_set1_epi32(64);
    // Fills the low lane with the weights of an even pixel and the high lane with those of the
    // next; adding 2k moves on to pixel pair k.
    const __m256i spread01 = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        __m256i q[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i spread = _mm256_add_epi32(spread01, _mm256_set1_epi32(2 * k));
            __m256i v = columnPair(row, x0[i + 2 * k] - xs, x0[i + 2 * k + 1] - xs,
                                   _mm256_permutevar8x32_epi32(w, spread), round);
            q[k] = _mm256_srai_epi32(_mm256_add_epi32(v, half), 7);
        }
        // Lanes hold pixels (0, 2, 4, 6) and (1, 3, 5, 7) after packing; put them in order.
        __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
                            _mm256_permutevar8x32_epi32(packed, order));
    }
    return i;
}

// The float column pass two pixels at a time, with the same integer arithmetic and the same
// float steps as the SSE2 pass. Returns how many pixels it wrote.
__attribute__((target("avx2"))) int blendColumnFloatsAvx2(const int16_t* row, const int32_t* x0,
                                                          const int32_t* weights, int xs, int count,
                                                          float* out) {
    const __m256i round = _mm256_set1_epi32(1 << 13);
    const __m256i spread01 = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256 k = _mm256_set1_ps(1.0f / (255 * 128)), bias = _mm256_set1_ps(0.5f);
    const __m256 unit = _mm256_set1_ps(1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        for (int p = 0; p < 4; ++p) {
            const __m256i spread = _mm256_add_epi32(spread01, _mm256_set1_epi32(2 * p));
            __m256i v = columnPair(row, x0[i + 2 * p] - xs, x0[i + 2 * p + 1] - xs,
                                   _mm256_permutevar8x32_epi32(w, spread), round);
            __m256 f = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(v), bias), k);
            _mm256_storeu_ps(out + 4 * (i + 2 * p), _mm256_min_ps(f, unit));
        }
    }
    return i;
}

// The row blend eight texels at a time, same arithmetic as blendRows16; returns how many
// texels it wrote and ANDs their bytes into `all`.
__attribute__((target("avx2"))) int blendRowsAvx2(const uint8_t* r0, const uint8_t* r1, int w,
                                                  int count, int16_t* out, uint32_t& all) {
    const __m256i weights = _mm256_set1_epi32((w << 16) | (kUnitWeight - w));
    const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi32(64);
    __m256i bits = _mm256_set1_epi32(-1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 4 * i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + 4 * i));
        bits = _mm256_and_si256(bits, _mm256_and_si256(a, b));
        __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
        __m256i t[4] = {_mm256_unpacklo_epi8(lo, zero), _mm256_unpackhi_epi8(lo, zero),
                        _mm256_unpacklo_epi8(hi, zero), _mm256_unpackhi_epi8(hi, zero)};
        for (__m256i& v : t)
            v = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(v, weights), round), 7);
        // Lanes hold texels (0, 1 | 4, 5) and (2, 3 | 6, 7).
        __m256i p01 = _mm256_packs_epi32(t[0], t[1]), p23 = _mm256_packs_epi32(t[2], t[3]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
                            _mm256_permute2x128_si256(p01, p23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i + 16),
                            _mm256_permute2x128_si256(p01, p23, 0x31));
    }
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), bits);
    for (uint32_t lane : lanes)
        all &= lane;
    return i;
}

#endif

// Rows y0 and y1 blended with weight w (of y1) for texels xs...xs + count − 1, as int16 RGBA in
// 1/128 of a level. False when one of those texels is not opaque.
bool blendRows16(const uint8_t* r0, const uint8_t* r1, int w, int count, int16_t* out) {
    const int w0 = kUnitWeight - w;
    int i = 0;
    // Starts with the bits set so ANDing can only clear them. If no vector code runs, it stays
    // that way and the scalar loop alone decides.
    uint32_t alpha = 0xFFFFFFFFu;
#if defined(__SSE2__)
    const __m128i weights = _mm_set1_epi32((w << 16) | w0);
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(64);
    __m128i all = _mm_set1_epi32(-1);
#if defined(VANTRO_AVX2_COLUMNS)
    if (hasAvx2())
        i = blendRowsAvx2(r0, r1, w, count, out, alpha);
#endif
    for (; i + 4 <= count; i += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 4 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 4 * i));
        all = _mm_and_si128(all, _mm_and_si128(a, b));
        __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
        __m128i t0 = _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), weights);
        __m128i t1 = _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), weights);
        __m128i t2 = _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), weights);
        __m128i t3 = _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), weights);
        t0 = _mm_srai_epi32(_mm_add_epi32(t0, round), 7);
        t1 = _mm_srai_epi32(_mm_add_epi32(t1, round), 7);
        t2 = _mm_srai_epi32(_mm_add_epi32(t2, round), 7);
        t3 = _mm_srai_epi32(_mm_add_epi32(t3, round), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packs_epi32(t0, t1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 8), _mm_packs_epi32(t2, t3));
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all);
    // The vector passes test opacity after the loop instead of per texel, so on a false result
    // `out` may already be filled and must be ignored.
    alpha &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; i < count; ++i) {
        const uint8_t* a = r0 + 4 * i;
        const uint8_t* b = r1 + 4 * i;
        if (a[3] != 255 || b[3] != 255)
            return false;
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = static_cast<int16_t>((a[c] * w0 + b[c] * w + 64) >> 7);
    }
    // Alpha is the fourth byte, which is the top one of a little-endian word; the colour bits
    // below it do not matter.
    return (alpha >> 24) == 255;
}

// Output pixels from the blended row: texels x0 and x0 + 1 (relative to the row) weighted in
// 1/16384 and rounded to 1/128 of a level; then either bytes (rounded again) or floats that
// round to the same bytes. The floats sit a quarter of the last step off every rounding
// boundary, so a later float → byte conversion cannot land on the other side of a tie.
template <bool Bytes>
void blendColumns(const int16_t* row, const int32_t* x0, const int32_t* weights, int xs, int count,
                  void* dst) {
    [[maybe_unused]] uint8_t* bytes = static_cast<uint8_t*>(dst);
    [[maybe_unused]] float* floats = static_cast<float*>(dst);
    constexpr float kLevel = 1.0f / (255 * 128);
    int i = 0;
#if defined(__SSE2__)
    const __m128i round = _mm_set1_epi32(1 << 13);
    auto one = [&](int k, __m128i w) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * (x0[k] - xs)));
        __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, w), round), 14);
    };
    auto four = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
    };
    if constexpr (Bytes) {
#if defined(VANTRO_AVX2_COLUMNS)
        if (hasAvx2())
            i = blendColumnBytesAvx2(row, x0, weights, xs, count, bytes);
#endif
        const __m128i half = _mm_set1_epi32(64);
        auto level = [&](int k, __m128i w) {
            return _mm_srai_epi32(_mm_add_epi32(one(k, w), half), 7);
        };
        for (; i + 4 <= count; i += 4) {
            const __m128i w = four(i);
            __m128i p01 = _mm_packs_epi32(level(i, _mm_shuffle_epi32(w, 0x00)),
                                          level(i + 1, _mm_shuffle_epi32(w, 0x55)));
            __m128i p23 = _mm_packs_epi32(level(i + 2, _mm_shuffle_epi32(w, 0xAA)),
                                          level(i + 3, _mm_shuffle_epi32(w, 0xFF)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 4 * i), _mm_packus_epi16(p01, p23));
        }
    } else {
#if defined(VANTRO_AVX2_COLUMNS)
        if (hasAvx2())
            i = blendColumnFloatsAvx2(row, x0, weights, xs, count, floats);
#endif
        const __m128 k = _mm_set1_ps(kLevel), bias = _mm_set1_ps(0.5f), unit = _mm_set1_ps(1);
        for (; i < count; ++i) {
            __m128i w = _mm_set1_epi32(weights[i]);
            __m128 f = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(one(i, w)), bias), k);
            _mm_storeu_ps(floats + 4 * i, _mm_min_ps(f, unit));
        }
    }
#endif
    for (; i < count; ++i) {
        const int16_t* a = row + 4 * (x0[i] - xs);
        const int w0 = weights[i] & 0xFFFF, w = static_cast<uint32_t>(weights[i]) >> 16;
        for (int c = 0; c < 4; ++c) {
            int q = (a[c] * w0 + a[c + 4] * w + (1 << 13)) >> 14;
            if constexpr (Bytes)
                bytes[4 * i + c] = static_cast<uint8_t>(std::clamp((q + 64) >> 7, 0, 255));
            else
                floats[4 * i + c] = std::min((q + 0.5f) * kLevel, 1.0f);
        }
    }
}

// Whether `count` texels of row y from x are opaque (known for a bitmap marked so).
bool opaqueTexels(const PixelBuffer& px, int y, int x, int count) {
    if (px.opaque)
        return true;
    const uint8_t* p = px.row(y) + 4 * x + 3;
    uint8_t all = 0xFF;
    for (int i = 0; i < count; ++i)
        all &= p[4 * i];
    return all == 0xFF;
}

template <bool Bytes>
bool sampleFixed(const PixelBuffer& px, const AffineTransform& map, const ColumnTable& columns,
                 double py, int lo, int hi, void* out, std::vector<int16_t>& scratch) {
    if (hi <= lo)
        return true;
    const TexelMapping t(px, map, py);
    if (t.ay != 0)
        return false;
    int y0, y1;
    float fy;
    split(t.by, px.height - 1, y0, y1, fy);
    const int32_t* x0 = columns.x0.data();
    const int32_t* x1 = columns.x1.data();
    const int xs = std::min(x0[lo], x0[hi - 1]);
    const int xe = std::max(x1[lo], x1[hi - 1]);
    const int span = xe - xs + 1;
    // One texel more than the row holds: the column pass reads pairs.
    scratch.resize(static_cast<size_t>(span + 1) * 4);
    int w = static_cast<int>(std::lround(fy * kUnitWeight));
    if (y0 == y1)
        w = 0;
    if (Bytes && w == 0 && columns.copies && opaqueTexels(px, y0, x0[lo], hi - lo)) {
        // Whole texels of one row (a picture shown at its own size): blending would give the
        // same bytes back.
        std::memcpy(out, px.row(y0) + 4 * x0[lo], static_cast<size_t>(hi - lo) * 4);
        return true;
    }
    const uint8_t* r0 = px.row(y0) + 4 * xs;
    if (!blendRows16(r0, w == 0 ? r0 : px.row(y1) + 4 * xs, w, span, scratch.data()))
        return false;
    std::fill(scratch.end() - 4, scratch.end(), int16_t{0});
    blendColumns<Bytes>(scratch.data(), x0 + lo, columns.weights.data() + lo, xs, hi - lo, out);
    return true;
}

}  // namespace

// The vertical scale d has no limit here because an output row reads two source rows at most,
// however strong the shrink.
bool fixedPointSampling(const PixelBuffer& px, const AffineTransform& map) {
    // Past a 4:1 shrink a blended row would cost more than the pixels it gives.
    return map.b == 0 && map.c == 0 && std::abs(map.a) <= 4 && px.width > 0 && px.height > 0;
}

// Writes four bytes per pixel, starting at out[0] for pixel lo. It does not test the horizontal
// limit of fixedPointSampling itself; a stronger shrink still works but blends a longer row.
bool sampleOpaqueRow8(const PixelBuffer& px, const AffineTransform& map, const ColumnTable& columns,
                      double py, int lo, int hi, uint8_t* out, std::vector<int16_t>& scratch) {
    return sampleFixed<true>(px, map, columns, py, lo, hi, out, scratch);
}

// Takes the same integer steps as the byte version up to the last one, so converting these floats
// to the nearest byte gives the same picture.
bool sampleOpaqueRowFixed(const PixelBuffer& px, const AffineTransform& map,
                          const ColumnTable& columns, double py, int lo, int hi, float* out,
                          std::vector<int16_t>& scratch) {
    return sampleFixed<false>(px, map, columns, py, lo, hi, out, scratch);
}

void sampleRasterRow(const PixelBuffer& px, const AffineTransform& map, const ColumnTable* columns,
                     bool opaque, double py, int lo, int hi, float* out,
                     std::vector<float>& scratch) {
    // Passing true skips the per-texel alpha test, so it is meant for bitmaps whose alpha is 255
    // throughout. Choosing the template here keeps that decision out of the inner loops.
    if (opaque)
        sampleRow<true>(px, map, columns, py, lo, hi, out, scratch);
    else
        sampleRow<false>(px, map, columns, py, lo, hi, out, scratch);
}

}  // namespace vantro::imaging
