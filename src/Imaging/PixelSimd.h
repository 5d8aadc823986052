/*
 * Converts pixels between 8-bit straight RGBA and premultiplied floats, and blends them linearly,
 * with an SSE2 and a plain C++ version of each function. Texels are loaded as premultiplied
 * values, worked on as Px, and written back by one of the two 8-bit stores. The opaque variants
 * are shortcuts whose callers must already know that alpha is full.
 */
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

// One RGBA pixel at a time, in one SSE register where the target has it (every x86-64 does).

#if defined(__SSE2__)

using Px = __m128;

// The unaligned load and store accept any float pointer with four elements behind it.
inline Px loadPx(const float* p) {
    return _mm_loadu_ps(p);
}
inline void storePx(float* p, Px v) {
    _mm_storeu_ps(p, v);
}
// t is not clamped: 0 gives a, and 0.25 between 0.2 and 0.6 gives 0.3.
inline Px lerpPx(Px a, Px b, float t) {
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(t)));
}

// 8-bit straight RGBA → premultiplied floats 0...1.
inline Px premultipliedTexel(const uint8_t* p) {
    int32_t bits;
    std::copy(p, p + 4, reinterpret_cast<uint8_t*>(&bits));
    __m128i zero = _mm_setzero_si128();
    // Interleaving with zero twice widens each byte to a 32-bit integer, keeping the RGBA order.
    __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero);
    __m128 c = _mm_cvtepi32_ps(v);
    __m128 a = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 rgbMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    // 65025 is 255², so one multiply both scales and premultiplies: colour 200 with alpha 128
    // gives 200 * 128 / 65025 ≈ 0.394.
    __m128 k = _mm_mul_ps(a, _mm_set1_ps(1.0f / 65025.0f));
    // Colour lanes take the alpha-dependent factor, while alpha itself is just divided by 255. The
    // set intrinsics list the highest lane, alpha, first.
    __m128 m = _mm_or_ps(_mm_and_ps(rgbMask, k), _mm_set_ps(1.0f / 255.0f, 0, 0, 0));
    return _mm_mul_ps(c, m);
}

// The same for a texel known to have alpha 255, with bit-identical results.
inline Px opaqueTexel(const uint8_t* p) {
    int32_t bits;
    std::copy(p, p + 4, reinterpret_cast<uint8_t*>(&bits));
    __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero);
    // Written as this product rather than 1 / 255 so that it rounds just as the factor in
    // premultipliedTexel() does for alpha 255.
    constexpr float k = 255.0f * (1.0f / 65025.0f);
    return _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set_ps(1.0f / 255.0f, k, k, k));
}

// Premultiplied floats → 8-bit straight RGBA, rounded; transparent stays all zero.
inline void storeStraight8(const float* src, uint8_t* dst) {
    __m128 p = _mm_loadu_ps(src);
    __m128 a = _mm_min_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)), _mm_set1_ps(1.0f));
    // Leaves before the division by alpha below, which zero would turn into infinity or NaN.
    if (!(_mm_cvtss_f32(a) > 0)) {
        std::fill(dst, dst + 4, uint8_t{0});
        return;
    }
    // Undoes the premultiplication and scales to bytes at once: colour 0.25 with alpha 0.5 uses
    // 510, giving 127.5, stored as 128.
    __m128 scale = _mm_div_ps(_mm_set1_ps(255.0f), a);
    const __m128 rgbMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    __m128 v = _mm_or_ps(_mm_and_ps(rgbMask, _mm_mul_ps(p, scale)),
                         _mm_andnot_ps(rgbMask, _mm_mul_ps(a, _mm_set1_ps(255.0f))));
    // Colour above alpha would exceed 255, so values are limited before 0.5 is added and the
    // fraction cut off.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    __m128i i = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
    // Narrows 32 bits to 16 and then 8; the values are already within 0...255, so saturation
    // changes nothing, and the low four bytes hold the pixel.
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    int32_t bits = _mm_cvtsi128_si32(i);
    std::copy(reinterpret_cast<uint8_t*>(&bits), reinterpret_cast<uint8_t*>(&bits) + 4, dst);
}

// Four opaque premultiplied pixels (alpha ≥ 1) → 16 bytes, the common case for video frames.
inline void storeOpaque8x4(const float* src, uint8_t* dst) {
    const __m128 k = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    __m128i v[4];
    for (int j = 0; j < 4; ++j) {
        // With full alpha, straight and premultiplied colours are equal, so no division is needed;
        // alpha above 1 is limited to 255 here.
        __m128 p = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(src + 4 * j), k), zero), k);
        v[j] = _mm_cvttps_epi32(_mm_add_ps(p, half));
    }
    __m128i packed = _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), packed);
}

#else

struct Px {
    float v[4];
};

inline Px loadPx(const float* p) {
    return {{p[0], p[1], p[2], p[3]}};
}
inline void storePx(float* p, Px x) {
    std::copy(x.v, x.v + 4, p);
}
inline Px lerpPx(Px a, Px b, float t) {
    Px r;
    for (int c = 0; c < 4; ++c)
        r.v[c] = a.v[c] + (b.v[c] - a.v[c]) * t;
    return r;
}

// Uses the same two factors as the SSE2 version: alpha / 65025 for colours and 1 / 255 for alpha.
inline Px premultipliedTexel(const uint8_t* p) {
    float a = p[3] * (1.0f / 255.0f), k = p[3] * (1.0f / 65025.0f);
    return {{p[0] * k, p[1] * k, p[2] * k, a}};
}

inline Px opaqueTexel(const uint8_t* p) {
    return premultipliedTexel(p);
}

inline void storeStraight8(const float* src, uint8_t* dst) {
    float a = std::min(src[3], 1.0f);
    if (!(a > 0)) {
        std::fill(dst, dst + 4, uint8_t{0});
        return;
    }
    float scale = 255.0f / a;
    // The largest sum, 255.5, is cut to 255, so the cast to a byte cannot overflow.
    for (int c = 0; c < 3; ++c)
        dst[c] = static_cast<uint8_t>(std::clamp(src[c] * scale, 0.0f, 255.0f) + 0.5f);
    dst[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
}

inline void storeOpaque8x4(const float* src, uint8_t* dst) {
    // Alpha of 1 or more is limited to 1 there, which makes the scale 255 and the division
    // harmless.
    for (int j = 0; j < 4; ++j)
        storeStraight8(src + 4 * j, dst + 4 * j);
}

#endif

}  // namespace vantro::imaging
