#include "Imaging/VignetteKernel.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vantro::imaging {

namespace {

// The factors of `count` pixels from `first`, in doubles; whole powers multiply out. The loop
// has no branch so the compiler vectorises it, and its operations are those of one pixel done
// alone, in the same order, so the factors do not depend on the vector width.
template <int Power>
[[gnu::always_inline]] inline void wholePowerFactors(const VignetteRow& v, int first, int count,
                                                     float* out) {
    const double cpy = v.c * v.py, dpy = v.d * v.py;
    for (int i = 0; i < count; ++i) {
        const double px = (first + i) + 0.5;
        const double du = v.a * px + cpy + v.tx - v.centerX;
        const double dv = v.b * px + dpy + v.ty - v.centerY;
        const double n2 = v.falloff * (du * du + dv * dv);
        double q = n2;
        for (int e = 1; e < Power; ++e)
            q *= n2;
        out[i] = static_cast<float>(std::max(0.0, 1 - v.intensity * q));
    }
}

template <int... Powers>
[[gnu::always_inline]] inline bool factorsFor(int power, const VignetteRow& v, int first, int count,
                                              float* out) {
    return ((power == Powers ? (wholePowerFactors<Powers>(v, first, count, out), true) : false) ||
            ...);
}

bool wholeFactors(int power, const VignetteRow& v, int first, int count, float* out) {
    return factorsFor<1, 2, 3, 4, 5, 6, 7, 8>(power, v, first, count, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VANTRO_AVX2_VIGNETTE 1

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// The same loops four doubles a register (no fused multiply-add: the same bits).
__attribute__((target("avx2"))) bool wholeFactorsAvx2(int power, const VignetteRow& v, int first,
                                                      int count, float* out) {
    return factorsFor<1, 2, 3, 4, 5, 6, 7, 8>(power, v, first, count, out);
}
#endif

void otherPowerFactors(const VignetteRow& v, int first, int count, float* out) {
    for (int i = 0; i < count; ++i) {
        const double px = (first + i) + 0.5;
        const double du = v.a * px + v.c * v.py + v.tx - v.centerX;
        const double dv = v.b * px + v.d * v.py + v.ty - v.centerY;
        const double n2 = v.falloff * (du * du + dv * dv);
        out[i] = static_cast<float>(std::max(0.0, 1 - v.intensity * std::pow(n2, v.power)));
    }
}

}  // namespace

void vignettePixels(const VignetteRow& row, int first, int count, float* pixels) {
    constexpr int kBlock = 256;
    float factors[kBlock];
    const bool whole = row.power == std::floor(row.power) && row.power >= 1 && row.power <= 8;
    for (int done = 0; done < count; done += kBlock) {
        const int n = std::min(kBlock, count - done);
        const int at = first + done;
        bool made = false;
#if defined(VANTRO_AVX2_VIGNETTE)
        if (whole && hasAvx2())
            made = wholeFactorsAvx2(static_cast<int>(row.power), row, at, n, factors);
#endif
        if (!made && whole)
            made = wholeFactors(static_cast<int>(row.power), row, at, n, factors);
        if (!made)
            otherPowerFactors(row, at, n, factors);
        float* p = pixels + 4 * done;
        for (int i = 0; i < n; ++i) {
#if defined(__SSE2__)
            // Colour times the factor (alpha times one), then at most alpha: std::min's choice.
            const __m128 v = _mm_loadu_ps(p + 4 * i);
            const __m128 m = _mm_set_ps(1, factors[i], factors[i], factors[i]);
            const __m128 alpha = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
            _mm_storeu_ps(p + 4 * i, _mm_min_ps(alpha, _mm_mul_ps(v, m)));
#else
            for (int c = 0; c < 3; ++c)
                p[4 * i + c] = std::min(p[4 * i + c] * factors[i], p[4 * i + 3]);
#endif
        }
    }
}

}  // namespace vantro::imaging
