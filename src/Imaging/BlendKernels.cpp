#include "Imaging/BlendKernels.h"

#include <algorithm>

#include "Imaging/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

// Premultiplied colour C and alpha α of the foreground (s) and background (b), per the PDF / W3C
// compositing model that Core Image's blend filters follow:
//   screen     C = Cs + Cb − Cs·Cb                                     α = αs + αb − αs·αb
//   multiply   C = Cs·(1 − αb) + Cb·(1 − αs) + Cs·Cb                   α = αs + αb − αs·αb
//   lighten    C = max(Cs·αb, Cb·αs) + Cs·(1 − αb) + Cb·(1 − αs)       α = αs + αb − αs·αb
//   darken     C = min(Cs·αb, Cb·αs) + Cs·(1 − αb) + Cb·(1 − αs)       α = αs + αb − αs·αb
//   atop       C = Cs·αb + Cb·(1 − αs)                                 α = αb
//   minimum    C = min(Cs, Cb)                                         α = min(αs, αb)
//   maximum    C = max(Cs, Cb)                                         α = max(αs, αb)
namespace {

template <typename F>
void perPixel(const float* fg, float* bg, int count, F&& f) {
    for (int i = 0; i < count; ++i)
        f(fg + 4 * i, bg + 4 * i);
}

#if defined(VANTRO_AVX2)
#define VANTRO_AVX2_BLENDS 1

// Two pixels a register, the same operations in the same order as the scalar loops below (no
// fused multiply-add), so the results are bit for bit theirs.
template <BlendKind Kind>
__attribute__((target("avx2"), always_inline)) inline __m256 blendTwo(__m256 s, __m256 b) {
    constexpr int kAlphaLanes = 0x88;  // lanes 3 and 7 taken from the second operand
    const __m256 one = _mm256_set1_ps(1);
    const __m256 as = _mm256_permute_ps(s, 0xFF), ab = _mm256_permute_ps(b, 0xFF);
    const __m256 unionAlpha = _mm256_sub_ps(_mm256_add_ps(as, ab), _mm256_mul_ps(as, ab));
    if constexpr (Kind == BlendKind::Screen) {
        return _mm256_sub_ps(_mm256_add_ps(s, b), _mm256_mul_ps(s, b));
    } else if constexpr (Kind == BlendKind::Multiply) {
        const __m256 r = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(s, _mm256_sub_ps(one, ab)),
                                                     _mm256_mul_ps(b, _mm256_sub_ps(one, as))),
                                       _mm256_mul_ps(s, b));
        return _mm256_blend_ps(r, unionAlpha, kAlphaLanes);
    } else if constexpr (Kind == BlendKind::Lighten || Kind == BlendKind::Darken) {
        const __m256 x = _mm256_mul_ps(s, ab), y = _mm256_mul_ps(b, as);
        // std::max(x, y) and std::min(x, y), NaNs and signed zeros included.
        const __m256 m = Kind == BlendKind::Lighten ? _mm256_max_ps(y, x) : _mm256_min_ps(y, x);
        const __m256 r = _mm256_add_ps(_mm256_add_ps(m, _mm256_mul_ps(s, _mm256_sub_ps(one, ab))),
                                       _mm256_mul_ps(b, _mm256_sub_ps(one, as)));
        return _mm256_blend_ps(r, unionAlpha, kAlphaLanes);
    } else if constexpr (Kind == BlendKind::SourceAtop) {
        const __m256 r =
            _mm256_add_ps(_mm256_mul_ps(s, ab), _mm256_mul_ps(b, _mm256_sub_ps(one, as)));
        return _mm256_blend_ps(r, b, kAlphaLanes);
    } else if constexpr (Kind == BlendKind::Minimum) {
        return _mm256_min_ps(b, s);
    } else {
        return _mm256_max_ps(b, s);
    }
}

// Returns how many pixels it did.
template <BlendKind Kind>
__attribute__((target("avx2"))) int blendAvx2(const float* fg, float* bg, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256 r0 = blendTwo<Kind>(_mm256_loadu_ps(fg + 4 * i), _mm256_loadu_ps(bg + 4 * i));
        const __m256 r1 =
            blendTwo<Kind>(_mm256_loadu_ps(fg + 4 * i + 8), _mm256_loadu_ps(bg + 4 * i + 8));
        _mm256_storeu_ps(bg + 4 * i, r0);
        _mm256_storeu_ps(bg + 4 * i + 8, r1);
    }
    for (; i + 2 <= count; i += 2)
        _mm256_storeu_ps(bg + 4 * i,
                         blendTwo<Kind>(_mm256_loadu_ps(fg + 4 * i), _mm256_loadu_ps(bg + 4 * i)));
    return i;
}

int blendAvx2(BlendKind kind, const float* fg, float* bg, int count) {
    switch (kind) {
        case BlendKind::Screen:
            return blendAvx2<BlendKind::Screen>(fg, bg, count);
        case BlendKind::Multiply:
            return blendAvx2<BlendKind::Multiply>(fg, bg, count);
        case BlendKind::Lighten:
            return blendAvx2<BlendKind::Lighten>(fg, bg, count);
        case BlendKind::Darken:
            return blendAvx2<BlendKind::Darken>(fg, bg, count);
        case BlendKind::SourceAtop:
            return blendAvx2<BlendKind::SourceAtop>(fg, bg, count);
        case BlendKind::Minimum:
            return blendAvx2<BlendKind::Minimum>(fg, bg, count);
        case BlendKind::Maximum:
            return blendAvx2<BlendKind::Maximum>(fg, bg, count);
    }
    return 0;
}
#endif

}  // namespace

void blendPixels(BlendKind kind, const float* fg, float* bg, int count) {
#if defined(VANTRO_AVX2_BLENDS)
    if (hasAvx2()) {
        const int done = blendAvx2(kind, fg, bg, count);
        fg += 4 * done;
        bg += 4 * done;
        count -= done;
    }
#endif
    switch (kind) {
        case BlendKind::Screen:
            for (int i = 0; i < 4 * count; ++i)
                bg[i] = fg[i] + bg[i] - fg[i] * bg[i];
            return;
        case BlendKind::Multiply:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = s[c] * (1 - ab) + b[c] * (1 - as) + s[c] * b[c];
                b[3] = as + ab - as * ab;
            });
            return;
        case BlendKind::Lighten:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = std::max(s[c] * ab, b[c] * as) + s[c] * (1 - ab) + b[c] * (1 - as);
                b[3] = as + ab - as * ab;
            });
            return;
        case BlendKind::Darken:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = std::min(s[c] * ab, b[c] * as) + s[c] * (1 - ab) + b[c] * (1 - as);
                b[3] = as + ab - as * ab;
            });
            return;
        case BlendKind::SourceAtop:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = s[c] * ab + b[c] * (1 - as);
            });
            return;
        case BlendKind::Minimum:
            for (int i = 0; i < 4 * count; ++i)
                bg[i] = std::min(fg[i], bg[i]);
            return;
        case BlendKind::Maximum:
            for (int i = 0; i < 4 * count; ++i)
                bg[i] = std::max(fg[i], bg[i]);
            return;
    }
}

void monoPixels(float* pixels, int count) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, turned into planes of R, G, B and A and back.
    const __m128 kr = _mm_set1_ps(0.299f), kg = _mm_set1_ps(0.587f), kb = _mm_set1_ps(0.114f);
    for (; i + 4 <= count; i += 4) {
        float* p = pixels + 4 * i;
        __m128 r = _mm_loadu_ps(p), g = _mm_loadu_ps(p + 4), b = _mm_loadu_ps(p + 8);
        __m128 a = _mm_loadu_ps(p + 12);
        _MM_TRANSPOSE4_PS(r, g, b, a);
        const __m128 y =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(kr, r), _mm_mul_ps(kg, g)), _mm_mul_ps(kb, b));
        __m128 y0 = y, y1 = y, y2 = y;
        _MM_TRANSPOSE4_PS(y0, y1, y2, a);
        _mm_storeu_ps(p, y0);
        _mm_storeu_ps(p + 4, y1);
        _mm_storeu_ps(p + 8, y2);
        _mm_storeu_ps(p + 12, a);
    }
#endif
    for (; i < count; ++i) {
        float* p = pixels + 4 * i;
        float y = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
        p[0] = p[1] = p[2] = y;
    }
}

}  // namespace vantro::imaging
