#include "Imaging/YuvConversion.h"

#include <algorithm>

#include "Imaging/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

namespace {

// BT.709: Kr 0.2126, Kb 0.0722; luma scaled to 16...235, chroma to 16...240 around 128.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;
constexpr double kLuma = 219.0 / 255, kChroma = 224.0 / 255;
// 15 fractional bits keep the coefficients inside the signed 16-bit lanes that the SSE2 multiply
// needs: the largest, kYG, is 20127, and one more bit would push it past 32767.
constexpr int kShift = 15;

// The cast truncates towards zero, so half a unit is added with the sign of the value to round to
// nearest.
constexpr int fixedPoint(double v) {
    return static_cast<int>(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5));
}

constexpr int kYR = fixedPoint(kLuma * kKr), kYG = fixedPoint(kLuma * kKg),
              kYB = fixedPoint(kLuma * kKb);
// The U coefficients come to −3298, −11094 and 14392, which sum to zero, so a grey pixel lands
// exactly on the 128 centre.
constexpr int kUR = fixedPoint(-kChroma * kKr / (2 * (1 - kKb))),
              kUG = fixedPoint(-kChroma * kKg / (2 * (1 - kKb))), kUB = fixedPoint(kChroma * 0.5);
constexpr int kVR = fixedPoint(kChroma * 0.5), kVG = fixedPoint(-kChroma * kKg / (2 * (1 - kKr))),
              kVB = fixedPoint(-kChroma * kKb / (2 * (1 - kKr)));
// Black level 16 plus one half for rounding. White gives (28142 · 255 + 540672) >> 15 = 235, the
// top of the luma range.
constexpr int kYOffset = (16 << kShift) + (1 << (kShift - 1));

inline uint8_t clampByte(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline uint8_t luma(const uint8_t* p) {
    return clampByte((kYR * p[0] + kYG * p[1] + kYB * p[2] + kYOffset) >> kShift);
}

#if defined(VANTRO_AVX2)
#define VANTRO_AVX2_LUMA 1

// Eight pixels' luma sums, the SSE2 pass's arithmetic; lanes hold pixels 0 ... 3 and 4 ... 7.
__attribute__((target("avx2"), always_inline)) inline __m256i lumaSums8(const uint8_t* p) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k =
        _mm256_setr_epi16(kYR, kYG, kYB, 0, kYR, kYG, kYB, 0, kYR, kYG, kYB, 0, kYR, kYG, kYB, 0);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256 a = _mm256_castsi256_ps(_mm256_madd_epi16(_mm256_unpacklo_epi8(v, zero), k));
    const __m256 b = _mm256_castsi256_ps(_mm256_madd_epi16(_mm256_unpackhi_epi8(v, zero), k));
    const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(even, odd), _mm256_set1_epi32(kYOffset)), kShift);
}

// Sixteen pixels at a time; returns how many it wrote.
__attribute__((target("avx2"))) int lumaRowAvx2(const uint8_t* rgba, int width, uint8_t* y) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m256i packed = _mm256_packus_epi16(
            _mm256_packs_epi32(lumaSums8(rgba + 4 * i), lumaSums8(rgba + 4 * i + 32)),
            _mm256_setzero_si256());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + i),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, order)));
    }
    return i;
}
#endif

void lumaRow(const uint8_t* rgba, int width, uint8_t* y) {
    int i = 0;
#if defined(VANTRO_AVX2_LUMA)
    if (hasAvx2())
        i = lumaRowAvx2(rgba, width, y);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set_epi16(0, kYB, kYG, kYR, 0, kYB, kYG, kYR);
    const __m128i offset = _mm_set1_epi32(kYOffset);
    // Sums the two halves (r·kr + g·kg, b·kb) of each pixel's products.
    auto pixels4 = [&](const uint8_t* p) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i a = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), k);
        __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), k);
        __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
        __m128i even = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
        __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(even, odd), offset), kShift);
    };
    for (; i + 8 <= width; i += 8) {
        __m128i lo = pixels4(rgba + 4 * i), hi = pixels4(rgba + 4 * i + 16);
        __m128i packed = _mm_packus_epi16(_mm_packs_epi32(lo, hi), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(y + i), packed);
    }
#endif
    for (; i < width; ++i)
        y[i] = luma(rgba + 4 * i);
}

}  // namespace

void rgbaToYUV420Rows(const uint8_t* row0, const uint8_t* row1, int width, uint8_t* y0, uint8_t* y1,
                      uint8_t* u, uint8_t* v) {
    // Nothing is written for an empty row; past this point `last` is a valid pixel index.
    if (width <= 0)
        return;
    lumaRow(row0, width, y0);
    if (row1 && y1)
        lumaRow(row1, width, y1);
    // Without a second row the first counts twice, so the sums still hold four pixels and the same
    // shift applies.
    const uint8_t* below = row1 ? row1 : row0;
    const int last = width - 1;
    // Sums of four pixels carry two more bits; the offset rounds and centres at 128.
    constexpr int kShift4 = kShift + 2;
    constexpr int kCOffset = (128 << kShift4) + (1 << (kShift4 - 1));
    int c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ku = _mm_set_epi16(0, kUB, kUG, kUR, 0, kUB, kUG, kUR);
    const __m128i kv = _mm_set_epi16(0, kVB, kVG, kVR, 0, kVB, kVG, kVR);
    const __m128i offset = _mm_set1_epi32(kCOffset);
    // The 2×2 sums of four pixel columns: two chroma samples, RGBA as int16.
    auto sums = [&](int x) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 4 * x));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + 4 * x));
        __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        // Pairs pixels 0 and 2 with 1 and 3, giving columns 0+1 and 2+3. A sum is at most 4 · 255
        // = 1020, well inside int16.
        return _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
    };
    auto combine = [&](__m128i p, __m128i q) {
        __m128 fp = _mm_castsi128_ps(p), fq = _mm_castsi128_ps(q);
        __m128i even = _mm_castps_si128(_mm_shuffle_ps(fp, fq, _MM_SHUFFLE(2, 0, 2, 0)));
        __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fp, fq, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(even, odd), offset), kShift4);
    };
    // Each pass reads 16 pixels of both rows and writes 8 samples to each chroma plane. Width 20
    // takes one pass, then the scalar loop adds samples 8 and 9.
    for (; 2 * c + 16 <= width; c += 8) {
        __m128i s0 = sums(2 * c), s1 = sums(2 * c + 4), s2 = sums(2 * c + 8), s3 = sums(2 * c + 12);
        __m128i u03 = combine(_mm_madd_epi16(s0, ku), _mm_madd_epi16(s1, ku));
        __m128i u47 = combine(_mm_madd_epi16(s2, ku), _mm_madd_epi16(s3, ku));
        __m128i v03 = combine(_mm_madd_epi16(s0, kv), _mm_madd_epi16(s1, kv));
        __m128i v47 = combine(_mm_madd_epi16(s2, kv), _mm_madd_epi16(s3, kv));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + c),
                         _mm_packus_epi16(_mm_packs_epi32(u03, u47), zero));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + c),
                         _mm_packus_epi16(_mm_packs_epi32(v03, v47), zero));
    }
#endif
    for (; 2 * c <= last; ++c) {
        // At width 5, sample 2 starts at pixel 4 and its right neighbour is clamped to 4 as well,
        // so u and v need room for (width + 1) / 2 samples.
        const int a = 8 * c, b = 4 * std::min(2 * c + 1, last);
        int r = row0[a] + row0[b] + below[a] + below[b];
        int g = row0[a + 1] + row0[b + 1] + below[a + 1] + below[b + 1];
        int bl = row0[a + 2] + row0[b + 2] + below[a + 2] + below[b + 2];
        u[c] = clampByte((kUR * r + kUG * g + kUB * bl + kCOffset) >> kShift4);
        v[c] = clampByte((kVR * r + kVG * g + kVB * bl + kCOffset) >> kShift4);
    }
}

}  // namespace vantro::imaging
