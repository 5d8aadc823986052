#include "Imaging/PlanarMono.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "Imaging/CpuFeatures.h"
#include "Imaging/RasterSampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

namespace {

// Output rows per band: even, so that every chroma row belongs to one band; the source rows a
// band reads are made gray once for all of its rows.
constexpr int kBandRows = 16;
constexpr float kUnitWeight = 16384;

// The decoder's values → R'G'B' levels (0...255 before clamping), as the RGBA conversion
// computes them, and the mono's weights.
struct GrayCoefficients {
    float luma, yOffset, rv, gu, gv, bu;
    static constexpr float kR = 0.299f, kG = 0.587f, kB = 0.114f;
};

GrayCoefficients grayCoefficients(const PlanarPicture& p) {
    const double kr = p.matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = p.matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    const double chroma = p.fullRange ? 1.0 : 255.0 / 224;
    return {static_cast<float>(p.fullRange ? 1.0 : 255.0 / 219),
            p.fullRange ? 0.0f : 16.0f,
            static_cast<float>(chroma * 2 * (1 - kr)),
            static_cast<float>(-chroma * 2 * kb * (1 - kb) / kg),
            static_cast<float>(-chroma * 2 * kr * (1 - kr) / kg),
            static_cast<float>(chroma * 2 * (1 - kb))};
}

inline float grayOf(const GrayCoefficients& k, int y, int u, int v) {
    const float l = (static_cast<float>(y) - k.yOffset) * k.luma;
    const float cb = static_cast<float>(u - 128), cr = static_cast<float>(v - 128);
    const float r = std::clamp(l + k.rv * cr, 0.0f, 255.0f);
    const float g = std::clamp(l + k.gu * cb + k.gv * cr, 0.0f, 255.0f);
    const float b = std::clamp(l + k.bu * cb, 0.0f, 255.0f);
    return GrayCoefficients::kR * r + GrayCoefficients::kG * g + GrayCoefficients::kB * b;
}

// The gray levels of source row `sy`, columns [first, end) (first even), at out[x]. Each chroma
// sample belongs to the 2 × 2 pixels it covers, as in the RGBA conversion.
void grayRow(const GrayCoefficients& k, const PlanarPicture& p, int sy, int first, int end,
             float* out) {
    const uint8_t* ys = p.row(0, sy);
    const uint8_t* us = p.row(1, sy / 2);
    const uint8_t* vs = p.row(2, sy / 2);
    int x = first;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128 offset = _mm_set1_ps(k.yOffset), luma = _mm_set1_ps(k.luma);
    const __m128 c128 = _mm_set1_ps(128), low = _mm_setzero_ps(), high = _mm_set1_ps(255);
    const __m128 rv = _mm_set1_ps(k.rv), gu = _mm_set1_ps(k.gu), gv = _mm_set1_ps(k.gv),
                 bu = _mm_set1_ps(k.bu);
    const __m128 wr = _mm_set1_ps(GrayCoefficients::kR), wg = _mm_set1_ps(GrayCoefficients::kG),
                 wb = _mm_set1_ps(GrayCoefficients::kB);
    auto clamp = [&](__m128 c) { return _mm_min_ps(_mm_max_ps(c, low), high); };
    for (; x + 8 <= end; x += 8) {
        int64_t y8;
        int32_t u4, v4;
        std::memcpy(&y8, ys + x, 8);
        std::memcpy(&u4, us + x / 2, 4);
        std::memcpy(&v4, vs + x / 2, 4);
        const __m128i y16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(y8), zero);
        __m128i u16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(u4), zero);
        __m128i v16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v4), zero);
        u16 = _mm_unpacklo_epi16(u16, u16);  // each chroma sample for its two pixels
        v16 = _mm_unpacklo_epi16(v16, v16);
        for (int half = 0; half < 2; ++half) {
            auto widen = [&](__m128i w) {
                return _mm_cvtepi32_ps(half ? _mm_unpackhi_epi16(w, zero)
                                            : _mm_unpacklo_epi16(w, zero));
            };
            const __m128 l = _mm_mul_ps(_mm_sub_ps(widen(y16), offset), luma);
            const __m128 cb = _mm_sub_ps(widen(u16), c128), cr = _mm_sub_ps(widen(v16), c128);
            const __m128 r = clamp(_mm_add_ps(l, _mm_mul_ps(rv, cr)));
            const __m128 g =
                clamp(_mm_add_ps(_mm_add_ps(l, _mm_mul_ps(gu, cb)), _mm_mul_ps(gv, cr)));
            const __m128 b = clamp(_mm_add_ps(l, _mm_mul_ps(bu, cb)));
            _mm_storeu_ps(
                out + x + 4 * half,
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(wr, r), _mm_mul_ps(wg, g)), _mm_mul_ps(wb, b)));
        }
    }
#endif
    for (; x < end; ++x)
        out[x] = grayOf(k, ys[x], us[x / 2], vs[x / 2]);
}

// The vignette's factor max(0, 1 − intensity · n2^power) with n2 = falloff · (du² + dv²), where
// du² depends on the column only and dv² on the row only (an axis-aligned mapping).
struct VignetteFactors {
    std::vector<float> du2;  // per output column
    float falloff = 0, intensity = 0, power = 1;
    int whole = 0;  // a whole power 1...8, or 0

    VignetteFactors(const VignetteNode& node, const AffineTransform& m, int width)
        : du2(static_cast<size_t>(width)),
          falloff(static_cast<float>(node.falloff)),
          intensity(static_cast<float>(node.intensity)),
          power(static_cast<float>(node.power)) {
        for (int x = 0; x < width; ++x) {
            const double du = m.a * (x + 0.5) + m.tx - node.center.x;
            du2[static_cast<size_t>(x)] = static_cast<float>(du * du);
        }
        if (node.power == std::floor(node.power) && node.power >= 1 && node.power <= 8)
            whole = static_cast<int>(node.power);
    }

    void row(float dv2, int width, float* out) const {
        int x = 0;
#if defined(__SSE2__)
        if (whole) {
            const __m128 k = _mm_set1_ps(falloff), i = _mm_set1_ps(intensity);
            const __m128 dv = _mm_set1_ps(dv2), one = _mm_set1_ps(1), zero = _mm_setzero_ps();
            for (; x + 4 <= width; x += 4) {
                const __m128 n2 = _mm_mul_ps(k, _mm_add_ps(_mm_loadu_ps(du2.data() + x), dv));
                __m128 q = n2;
                for (int e = 1; e < whole; ++e)
                    q = _mm_mul_ps(q, n2);
                _mm_storeu_ps(out + x, _mm_max_ps(_mm_sub_ps(one, _mm_mul_ps(i, q)), zero));
            }
        }
#endif
        for (; x < width; ++x) {
            const float n2 = falloff * (du2[static_cast<size_t>(x)] + dv2);
            float q = n2;
            if (whole) {
                for (int e = 1; e < whole; ++e)
                    q *= n2;
            } else {
                q = std::pow(n2, power);
            }
            out[x] = std::max(0.0f, 1 - intensity * q);
        }
    }
};

// out[x] = g0[x] + w · (g1[x] − g0[x]) for x in [first, end).
void blendRows(const float* g0, const float* g1, float w, int first, int end, float* out) {
    int x = first;
#if defined(__SSE2__)
    const __m128 w4 = _mm_set1_ps(w);
    for (; x + 4 <= end; x += 4) {
        const __m128 a = _mm_loadu_ps(g0 + x);
        _mm_storeu_ps(out + x, _mm_add_ps(a, _mm_mul_ps(w4, _mm_sub_ps(_mm_loadu_ps(g1 + x), a))));
    }
#endif
    for (; x < end; ++x)
        out[x] = g0[x] + w * (g1[x] - g0[x]);
}

constexpr float kToLuma = 219.0f / 255;

// Luma of output pixels [first, end): the line sampled between its columns x0 and x1, times the
// factor (when there are factors) and at most white, in limited range, rounded.
void lumaPixels(const float* line, const ColumnTable& columns, const float* weights,
                const float* factors, int first, int end, uint8_t* out) {
    for (int x = first; x < end; ++x) {
        const float a = line[columns.x0[x]], b = line[columns.x1[x]];
        float g = a + weights[x] * (b - a);
        if (factors)
            g = std::min(g * factors[x], 255.0f);
        out[x] = static_cast<uint8_t>(16.5f + g * kToLuma);
    }
}

#if defined(VANTRO_AVX2)
// The same, eight pixels a register with gathers: the same float operations, so the same bytes.
__attribute__((target("avx2"))) int lumaPixelsAvx2(const float* line, const ColumnTable& columns,
                                                   const float* weights, const float* factors,
                                                   int width, uint8_t* out) {
    const __m256 white = _mm256_set1_ps(255), toLuma = _mm256_set1_ps(kToLuma);
    const __m256 offset = _mm256_set1_ps(16.5f);
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.x0[x]));
        const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.x1[x]));
        const __m256 a = _mm256_i32gather_ps(line, i0, 4), b = _mm256_i32gather_ps(line, i1, 4);
        __m256 g =
            _mm256_add_ps(a, _mm256_mul_ps(_mm256_loadu_ps(weights + x), _mm256_sub_ps(b, a)));
        if (factors)
            g = _mm256_min_ps(_mm256_mul_ps(g, _mm256_loadu_ps(factors + x)), white);
        const __m256i l = _mm256_cvttps_epi32(_mm256_add_ps(offset, _mm256_mul_ps(g, toLuma)));
        // 32 → 16 → 8 bits within each 128-bit lane: bytes 0-3 and 16-19 hold the pixels.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(l, zero), zero);
        const int32_t lo = _mm256_extract_epi32(bytes, 0), hi = _mm256_extract_epi32(bytes, 4);
        std::memcpy(out + x, &lo, 4);
        std::memcpy(out + x + 4, &hi, 4);
    }
    return x;
}
#endif

void lumaRow(const float* line, const ColumnTable& columns, const float* weights,
             const float* factors, int width, uint8_t* out) {
    int done = 0;
#if defined(VANTRO_AVX2)
    if (hasAvx2())
        done = lumaPixelsAvx2(line, columns, weights, factors, width, out);
#endif
    lumaPixels(line, columns, weights, factors, done, width, out);
}

struct Scratch {
    std::vector<float> gray;  // the band's source rows, each `sourceWidth` floats
    std::vector<float> column, factors;
};

}  // namespace

void renderPlanarMono(const PlanarMono& recipe, BandPool& pool, int width, int height, uint8_t* y,
                      int strideY, uint8_t* u, int strideU, uint8_t* v, int strideV,
                      const std::function<void()>& onBand) {
    const PlanarPicture& picture = *recipe.picture;
    const AffineTransform& map = recipe.map;
    const GrayCoefficients k = grayCoefficients(picture);
    const ColumnTable columns = makeColumnTable(picture.width, map, width);
    // The source columns the output reads, from an even one (chroma pairs).
    int colFirst = picture.width - 1, colEnd = 0;
    for (int x = 0; x < width; ++x) {
        colFirst = std::min(colFirst, std::min(columns.x0[x], columns.x1[x]));
        colEnd = std::max(colEnd, std::max(columns.x0[x], columns.x1[x]) + 1);
    }
    colFirst &= ~1;
    std::vector<float> weights(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        weights[static_cast<size_t>(x)] =
            static_cast<float>(columns.weights[x] >> 16) / kUnitWeight;
    std::optional<VignetteFactors> vignette;
    if (recipe.vignette)
        vignette.emplace(*recipe.vignette, recipe.vignetteMap, width);
    const int sourceWidth = picture.width;
    const int chromaWidth = (width + 1) / 2;

    PerSlot<Scratch> scratch(pool);
    const int bands = (height + kBandRows - 1) / kBandRows;
    pool.run(bands, [&](int slot, int band) {
        onBand();
        Scratch& s = scratch.local(slot);
        const int first = band * kBandRows, end = std::min(height, first + kBandRows);
        struct RowSource {
            int y0, y1, weight;
        };
        RowSource rows[kBandRows];
        int rowFirst = picture.height - 1, rowLast = 0;
        for (int j = first; j < end; ++j) {
            RowSource& r = rows[j - first];
            fixedPointRows(picture.height, map, (height - 1 - j) + 0.5, r.y0, r.y1, r.weight);
            rowFirst = std::min({rowFirst, r.y0, r.y1});
            rowLast = std::max({rowLast, r.y0, r.y1});
        }
        s.gray.resize(static_cast<size_t>(rowLast - rowFirst + 1) * sourceWidth);
        for (int sy = rowFirst; sy <= rowLast; ++sy)
            grayRow(k, picture, sy, colFirst, colEnd,
                    s.gray.data() + static_cast<size_t>(sy - rowFirst) * sourceWidth);
        s.column.resize(static_cast<size_t>(sourceWidth));
        s.factors.resize(static_cast<size_t>(width));
        for (int j = first; j < end; ++j) {
            const RowSource& r = rows[j - first];
            const float* g0 = s.gray.data() + static_cast<size_t>(r.y0 - rowFirst) * sourceWidth;
            const float* g1 = s.gray.data() + static_cast<size_t>(r.y1 - rowFirst) * sourceWidth;
            const float* line = g0;
            if (r.weight != 0) {
                const float w = static_cast<float>(r.weight) / kUnitWeight;
                blendRows(g0, g1, w, colFirst, colEnd, s.column.data());
                line = s.column.data();
            }
            if (vignette) {
                const AffineTransform& m = recipe.vignetteMap;
                const double dv = m.d * ((height - 1 - j) + 0.5) + m.ty - recipe.vignette->center.y;
                vignette->row(static_cast<float>(dv * dv), width, s.factors.data());
            }
            lumaRow(line, columns, weights.data(), vignette ? s.factors.data() : nullptr, width,
                    y + static_cast<size_t>(j) * strideY);
        }
        for (int c = first / 2; c <= (end - 1) / 2; ++c) {
            std::memset(u + static_cast<size_t>(c) * strideU, 128,
                        static_cast<size_t>(chromaWidth));
            std::memset(v + static_cast<size_t>(c) * strideV, 128,
                        static_cast<size_t>(chromaWidth));
        }
    });
}

}  // namespace vantro::imaging
