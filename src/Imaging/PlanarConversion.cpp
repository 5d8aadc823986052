#include "Imaging/PlanarConversion.h"

#if !VANTRO_BANDS_ON_OWN_THREADS
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Imaging/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

namespace {

// Coefficients in 1/8192: small enough for 16-bit multiplies, exact to a
// thirtieth of a level.
constexpr int kShift = 13;

// Multipliers scaled by 2^13: y for luma, the others named by output channel and chroma input, so
// gu is what u adds to green. yOffset is the luma code of black.
struct Coefficients {
    int y, rv, gu, gv, bu;
    int yOffset;
};

Coefficients coefficientsFor(const PlanarPicture& p) {
    // Any matrix other than bt709 uses the Rec. 601 weights.
    const double kr = p.matrix == YuvMatrix::bt709 ? 0.2126 : 0.299;
    const double kb = p.matrix == YuvMatrix::bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    // Limited range holds luma in 16...235 and chroma in 224 steps, stretched here to the full
    // 255.
    const double luma = p.fullRange ? 1.0 : 255.0 / 219;
    const double chroma = p.fullRange ? 1.0 : 255.0 / 224;
    auto fixed = [](double v) {
        // The cast cuts towards zero, so half is added or subtracted by sign to round to nearest:
        // 255 / 219 * 8192 = 9538.6 becomes 9539. The largest factor, bu for limited bt709, is
        // 17305; one more bit of shift would push it past the 16-bit limit of 32767.
        return static_cast<int>(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5));
    };
    return {fixed(luma),
            fixed(chroma * 2 * (1 - kr)),
            fixed(-chroma * 2 * kb * (1 - kb) / kg),
            fixed(-chroma * 2 * kr * (1 - kr) / kg),
            fixed(chroma * 2 * (1 - kb)),
            p.fullRange ? 0 : 16};
}

inline uint8_t clampByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

constexpr int kRound = 1 << (kShift - 1);

inline void convertPixel(const Coefficients& k, int y, int u, int v, uint8_t* o) {
    // Rounding is added once, in the part all channels share. Limited-range luma 235 gives 9539 *
    // 219 + 4096 = 2093137, and shifted by 13 that is 255. Luma below the offset goes negative and
    // is clamped to 0.
    const int l = k.y * (y - k.yOffset) + kRound;
    u -= 128;
    v -= 128;
    o[0] = clampByte((l + k.rv * v) >> kShift);
    o[1] = clampByte((l + k.gu * u + k.gv * v) >> kShift);
    o[2] = clampByte((l + k.bu * u) >> kShift);
    o[3] = 255;
}

#if defined(__SSE2__)
// Builds the weight pairs for _mm_madd_epi16: a in the low half of each 32-bit lane, b in the high
// half. The mask keeps the sign bits of a negative a out of b.
inline __m128i pairs(int a, int b) {
    return _mm_set1_epi32(
        static_cast<int32_t>((static_cast<uint32_t>(b) << 16) | static_cast<uint32_t>(a & 0xFFFF)));
}

// Eight pixels: luma x ... x + 7, chroma x / 2 ... x / 2 + 3.
int convertRowSse2(const Coefficients& k, const uint8_t* ys, const uint8_t* us, const uint8_t* vs,
                   int width, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(kRound);
    const __m128i yOffset = _mm_set1_epi16(static_cast<int16_t>(k.yOffset));
    const __m128i c128 = _mm_set1_epi16(128), alpha = _mm_set1_epi8(-1);
    const __m128i yr = pairs(k.y, k.rv), yb = pairs(k.y, k.bu), yg = pairs(k.y, k.gu),
                  vg = pairs(k.gv, 0);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        int64_t y8;
        int32_t u4, v4;
        std::memcpy(&y8, ys + x, 8);
        std::memcpy(&u4, us + x / 2, 4);
        std::memcpy(&v4, vs + x / 2, 4);
        __m128i y = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(y8), zero), yOffset);
        __m128i u = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(u4), zero), c128);
        __m128i v = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v4), zero), c128);
        u = _mm_unpacklo_epi16(u, u);  // each chroma sample for its two pixels
        v = _mm_unpacklo_epi16(v, v);
        auto channel = [&](__m128i second, __m128i w, const __m128i* third, __m128i w3) {
            __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(y, second), w);
            __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(y, second), w);
            if (third) {
                lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(*third, zero), w3));
                hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(*third, zero), w3));
            }
            lo = _mm_srai_epi32(_mm_add_epi32(lo, round), kShift);
            hi = _mm_srai_epi32(_mm_add_epi32(hi, round), kShift);
            return _mm_packus_epi16(_mm_packs_epi32(lo, hi), zero);
        };
        __m128i r = channel(v, yr, nullptr, zero);
        __m128i g = channel(u, yg, &v, vg);
        __m128i b = channel(u, yb, nullptr, zero);
        __m128i rg = _mm_unpacklo_epi8(r, g), ba = _mm_unpacklo_epi8(b, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x + 16), _mm_unpackhi_epi16(rg, ba));
    }
    return x;
}
#endif

#if defined(VANTRO_AVX2)
#define VANTRO_AVX2_PLANAR 1

// One channel of sixteen pixels: luma and one chroma term (and a second, for
// green), rounded and packed to bytes, eight in each lane.
__attribute__((target("avx2"), always_inline)) inline __m256i channel16(__m256i y, __m256i second,
                                                                        __m256i w,
                                                                        const __m256i* third,
                                                                        __m256i w3) {
    const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi32(kRound);
    __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(y, second), w);
    __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(y, second), w);
    if (third) {
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(*third, zero), w3));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(*third, zero), w3));
    }
    lo = _mm256_srai_epi32(_mm256_add_epi32(lo, round), kShift);
    hi = _mm256_srai_epi32(_mm256_add_epi32(hi, round), kShift);
    return _mm256_packus_epi16(_mm256_packs_epi32(lo, hi), zero);
}

// Sixteen pixels at a time, the SSE2 pass's integer arithmetic (so the same
// bytes).
__attribute__((target("avx2"))) int convertRowAvx2(const Coefficients& k, const uint8_t* ys,
                                                   const uint8_t* us, const uint8_t* vs, int width,
                                                   uint8_t* out) {
    const __m256i yOffset = _mm256_set1_epi16(static_cast<int16_t>(k.yOffset));
    const __m256i c128 = _mm256_set1_epi16(128), alpha = _mm256_set1_epi8(-1);
    auto pairs = [](int a, int b) {
        return static_cast<int32_t>((static_cast<uint32_t>(b) << 16) |
                                    static_cast<uint32_t>(a & 0xFFFF));
    };
    const __m256i yr = _mm256_set1_epi32(pairs(k.y, k.rv)),
                  yb = _mm256_set1_epi32(pairs(k.y, k.bu));
    const __m256i yg = _mm256_set1_epi32(pairs(k.y, k.gu)), vg = _mm256_set1_epi32(pairs(k.gv, 0));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i y = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + x))),
            yOffset);
        // Each chroma sample for its two pixels.
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(us + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + x / 2));
        const __m128i u16 = _mm_unpacklo_epi8(u8, _mm_setzero_si128());
        const __m128i v16 = _mm_unpacklo_epi8(v8, _mm_setzero_si128());
        const __m256i u = _mm256_sub_epi16(
            _mm256_set_m128i(_mm_unpackhi_epi16(u16, u16), _mm_unpacklo_epi16(u16, u16)), c128);
        const __m256i v = _mm256_sub_epi16(
            _mm256_set_m128i(_mm_unpackhi_epi16(v16, v16), _mm_unpacklo_epi16(v16, v16)), c128);
        // Lanes hold pixels 0 ... 7 and 8 ... 15 throughout.
        const __m256i r = channel16(y, v, yr, nullptr, vg), g = channel16(y, u, yg, &v, vg);
        const __m256i b = channel16(y, u, yb, nullptr, vg);
        const __m256i rg = _mm256_unpacklo_epi8(r, g), ba = _mm256_unpacklo_epi8(b, alpha);
        const __m256i p03 = _mm256_unpacklo_epi16(rg, ba), p47 = _mm256_unpackhi_epi16(rg, ba);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                            _mm256_permute2x128_si256(p03, p47, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 32),
                            _mm256_permute2x128_si256(p03, p47, 0x31));
    }
    return x;
}
#endif

void convertRow(const PlanarPicture& p, const Coefficients& k, int y, uint8_t* out) {
    const uint8_t* ys = p.row(0, y);
    const uint8_t* us = p.row(1, y / 2);
    const uint8_t* vs = p.row(2, y / 2);
    int x = 0;
#if defined(VANTRO_AVX2_PLANAR)
    if (hasAvx2())
        x = convertRowAvx2(k, ys, us, vs, p.width, out);
#endif
#if defined(__SSE2__)
    x += convertRowSse2(k, ys + x, us + x / 2, vs + x / 2, p.width - x, out + 4 * x);
#endif
    for (; x < p.width; ++x)
        convertPixel(k, ys[x], us[x >> 1], vs[x >> 1], out + 4 * x);
}

// Converted frames come and go once a frame: up to this many bytes of them are
// kept for the next one, so the steady state neither allocates nor clears frame
// memory (an 8K frame is not kept).
constexpr size_t kSpareBytes = size_t{40} << 20;

// A pool of idle buffers. The mutex guards both the list and held_, which equals the total data
// size of the listed buffers; a buffer in use is in neither.
class SpareBuffers {
  public:
    std::shared_ptr<PixelBuffer> take(int width, int height) {
        const size_t bytes = static_cast<size_t>(width) * 4 * height;
        PixelBuffer* b = nullptr;
        {
            std::lock_guard lock(mutex_);
            for (auto it = spare_.begin(); it != spare_.end(); ++it) {
                // Only the byte count must match, so a 1920 × 1080 buffer can serve 1080 × 1920;
                // the dimensions and stride are therefore set again below.
                if ((*it)->data.size() == bytes) {
                    b = *it;
                    held_ -= bytes;
                    spare_.erase(it);
                    break;
                }
            }
        }
        // Allocation happens after the lock is released, so other threads need not wait for it.
        if (!b) {
            b = new PixelBuffer;
            b->data.resize(bytes);
        }
        b->width = width;
        b->height = height;
        b->stride = width * 4;
        b->opaque = true;
        // The deleter returns the buffer to this pool on whichever thread drops the last
        // reference, so the pool must outlive every buffer it hands out.
        return std::shared_ptr<PixelBuffer>(b, [this](PixelBuffer* done) { give(done); });
    }

  private:
    void give(PixelBuffer* b) {
        {
            std::lock_guard lock(mutex_);
            // A buffer that would exceed the limit is deleted instead, outside the lock.
            if (held_ + b->data.size() <= kSpareBytes) {
                held_ += b->data.size();
                spare_.push_back(b);
                return;
            }
        }
        delete b;
    }

    std::mutex mutex_;
    std::vector<PixelBuffer*> spare_;
    size_t held_ = 0;
};

// Lives for the whole run: buffers may come back during exit.
SpareBuffers& spareBuffers() {
    // Never deleted, so a deleter that runs late still finds its pool; initialisation of the
    // static is thread-safe.
    static SpareBuffers* buffers = new SpareBuffers;
    return *buffers;
}

}  // namespace

std::shared_ptr<PixelBuffer> planarToRGBA(const PlanarPicture& p) {
    if (p.width <= 0 || p.height <= 0)
        return std::make_shared<PixelBuffer>();
    // Every byte is written below: a reused buffer needs no clearing.
    auto out = spareBuffers().take(p.width, p.height);
    const Coefficients k = coefficientsFor(p);
#if VANTRO_BANDS_ON_OWN_THREADS
    // The thread-sanitizer build keeps TBB's scheduler out of sight: rows one
    // after another.
    for (int y = 0; y < p.height; ++y)
        convertRow(p, k, y, out->row(y));
#else
    tbb::parallel_for(tbb::blocked_range<int>(0, p.height, 16),
                      [&](const tbb::blocked_range<int>& rows) {
                          for (int y = rows.begin(); y != rows.end(); ++y)
                              convertRow(p, k, y, out->row(y));
                      });
#endif
    return out;
}

}  // namespace vantro::imaging
