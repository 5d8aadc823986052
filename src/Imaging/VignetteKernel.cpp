#include "Imaging/VignetteKernel.h"

#include <algorithm>
#include <cmath>

#include "Imaging/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

namespace {

// A whole power 1 ... 8 multiplies out; 0 for any other.
int wholePower(double power) {
    return power == std::floor(power) && power >= 1 && power <= 8 ? static_cast<int>(power) : 0;
}

// The factors of `count` pixels from `first`, one pixel at a time in doubles.
void factorsOneByOne(const VignetteRow& v, int first, int count, float* out) {
    const int whole = wholePower(v.power);
    for (int i = 0; i < count; ++i) {
        const double px = (first + i) + 0.5;
        const double du = v.a * px + v.c * v.py + v.tx - v.centerX;
        const double dv = v.b * px + v.d * v.py + v.ty - v.centerY;
        const double n2 = v.falloff * (du * du + dv * dv);
        double q = n2;
        if (whole) {
            for (int e = 1; e < whole; ++e)
                q *= n2;
        } else {
            q = std::pow(n2, v.power);
        }
        out[i] = static_cast<float>(std::max(0.0, 1 - v.intensity * q));
    }
}

#if defined(VANTRO_AVX2)
#define VANTRO_AVX2_VIGNETTE 1

// The same for whole powers, four pixels a register: the same double operations in the same
// order (no fused multiply-add), so the same bits. Returns how many factors it wrote.
__attribute__((target("avx2"))) int wholeFactorsAvx2(const VignetteRow& v, int whole, int first,
                                                     int count, float* out) {
    const __m256d a = _mm256_set1_pd(v.a), b = _mm256_set1_pd(v.b);
    const __m256d cpy = _mm256_set1_pd(v.c * v.py), dpy = _mm256_set1_pd(v.d * v.py);
    const __m256d tx = _mm256_set1_pd(v.tx), ty = _mm256_set1_pd(v.ty);
    const __m256d cx = _mm256_set1_pd(v.centerX), cy = _mm256_set1_pd(v.centerY);
    const __m256d falloff = _mm256_set1_pd(v.falloff), intensity = _mm256_set1_pd(v.intensity);
    const __m256d one = _mm256_set1_pd(1), half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd();
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d px = _mm256_add_pd(
            _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(first + i), steps)), half);
        const __m256d du =
            _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, px), cpy), tx), cx);
        const __m256d dv =
            _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(b, px), dpy), ty), cy);
        const __m256d n2 =
            _mm256_mul_pd(falloff, _mm256_add_pd(_mm256_mul_pd(du, du), _mm256_mul_pd(dv, dv)));
        __m256d q = n2;
        for (int e = 1; e < whole; ++e)
            q = _mm256_mul_pd(q, n2);
        // std::max(0.0, x): NaN and −0 give +0 as it does.
        const __m256d m = _mm256_max_pd(_mm256_sub_pd(one, _mm256_mul_pd(intensity, q)), zero);
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(m));
    }
    return i;
}
#endif

}  // namespace

void vignettePixels(const VignetteRow& row, int first, int count, float* pixels) {
    constexpr int kBlock = 256;
    alignas(16) float factors[kBlock];
    const int whole = wholePower(row.power);
    for (int done = 0; done < count; done += kBlock) {
        const int n = std::min(kBlock, count - done);
        const int at = first + done;
        int made = 0;
#if defined(VANTRO_AVX2_VIGNETTE)
        if (whole && hasAvx2())
            made = wholeFactorsAvx2(row, whole, at, n, factors);
#endif
        factorsOneByOne(row, at + made, n - made, factors + made);
        float* p = pixels + 4 * done;
        int i = 0;
#if defined(__SSE2__)
        // Colour times the factor (alpha times one), then at most alpha: std::min's choice.
        const __m128 colour = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 alphaOne = _mm_setr_ps(0, 0, 0, 1);
        for (; i + 4 <= n; i += 4) {
            const __m128 f = _mm_load_ps(factors + i);
            const __m128 m[4] = {_mm_shuffle_ps(f, f, 0x00), _mm_shuffle_ps(f, f, 0x55),
                                 _mm_shuffle_ps(f, f, 0xAA), _mm_shuffle_ps(f, f, 0xFF)};
            for (int k = 0; k < 4; ++k) {
                float* q = p + 4 * (i + k);
                const __m128 v = _mm_loadu_ps(q);
                const __m128 mk = _mm_or_ps(_mm_and_ps(colour, m[k]), alphaOne);
                const __m128 alpha = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
                _mm_storeu_ps(q, _mm_min_ps(alpha, _mm_mul_ps(v, mk)));
            }
        }
#endif
        for (; i < n; ++i) {
            for (int c = 0; c < 3; ++c)
                p[4 * i + c] = std::min(p[4 * i + c] * factors[i], p[4 * i + 3]);
        }
    }
}

}  // namespace vantro::imaging
