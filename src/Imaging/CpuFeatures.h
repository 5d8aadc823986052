#pragma once

// The build targets plain x86-64 (SSE2); kernels with an AVX2 variant choose it at run time, and
// both variants give the same bits.
#if defined(__x86_64__) && defined(__GNUC__)
#define VANTRO_AVX2 1
#include <immintrin.h>

namespace vantro::imaging {

inline bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

}  // namespace vantro::imaging
#endif
