#include "Media/opencv/MotionWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vantro::cv_ {
namespace {

constexpr int kBandRows = 32;

// Where a plane coordinate falls on the working grid: the two neighbours and the share of the
// second.
struct Tap {
    int first, second;
    float share;
};

std::vector<Tap> tapsFor(int planeLength, int workLength) {
    std::vector<Tap> taps(static_cast<size_t>(planeLength));
    const double step = static_cast<double>(workLength) / planeLength;
    for (int i = 0; i < planeLength; ++i) {
        double at = std::clamp((i + 0.5) * step - 0.5, 0.0, workLength - 1.0);
        int first = static_cast<int>(at);
        int second = std::min(first + 1, workLength - 1);
        taps[static_cast<size_t>(i)] = {first, second, static_cast<float>(at - first)};
    }
    return taps;
}

// The five fields of an instant (offsets toward each frame, x and y, and the later frame's
// weight) along one working row, brought to the plane's width.
void widenRow(const MotionPair::Instant& instant, int row, const std::vector<Tap>& columns,
              float* out, int width) {
    const auto* e = instant.towardEarlier.ptr<cv::Vec2f>(row);
    const auto* l = instant.towardLater.ptr<cv::Vec2f>(row);
    const float* w = instant.laterWeight.ptr<float>(row);
    for (int x = 0; x < width; ++x) {
        const Tap& t = columns[static_cast<size_t>(x)];
        const float s = t.share;
        out[x] = e[t.first][0] + s * (e[t.second][0] - e[t.first][0]);
        out[width + x] = e[t.first][1] + s * (e[t.second][1] - e[t.first][1]);
        out[2 * width + x] = l[t.first][0] + s * (l[t.second][0] - l[t.first][0]);
        out[3 * width + x] = l[t.first][1] + s * (l[t.second][1] - l[t.first][1]);
        out[4 * width + x] = w[t.first] + s * (w[t.second] - w[t.first]);
    }
}

// Bilinear sample of an 8-bit plane at (x, y) in 1/256 pixel, already clamped to the plane (the
// edge pixels repeat outward), in 1/256 of a level.
template <int Channels>
inline void sampleInto(const uint8_t* plane, size_t stride, int maxX, int maxY, int x, int y,
                       int* out) {
    const int x0 = x >> 8, y0 = y >> 8;
    const int fx = x & 255, fy = y & 255;
    const int dx = x0 < maxX ? Channels : 0;
    const size_t dy = y0 < maxY ? stride : 0;
    const uint8_t* p =
        plane + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * Channels;
    for (int c = 0; c < Channels; ++c) {
        const int top = p[c] * (256 - fx) + p[c + dx] * fx;
        const int bottom = p[c + dy] * (256 - fx) + p[c + dy + dx] * fx;
        out[c] = (top * (256 - fy) + bottom * fy + 128) >> 8;
    }
}

// What a band needs: both planes, the widened working rows it falls between, and the scale from
// working offsets to the plane's pixels.
struct Band {
    const cv::Mat& earlier;
    const cv::Mat& later;
    const float* widened;
    size_t stride;
    int firstWorkRow;
    const std::vector<Tap>& rows;
    float sx, sy;
};

// Pixels [x, end) of row y, one at a time: each sampled along its two offsets (the working rows
// around it, widened to the plane's width, brought to its row) from the earlier and the later
// plane and mixed by its weight, in one pass: no sampling maps are written.
template <int Channels>
void warpPixels(const Band& band, const float* __restrict a, const float* __restrict b, float s,
                int y, int x, int end, uint8_t* __restrict o) {
    const int width = band.earlier.cols;
    const int maxX = band.earlier.cols - 1, maxY = band.earlier.rows - 1;
    const float limitX = static_cast<float>(maxX) * 256.0f,
                limitY = static_cast<float>(maxY) * 256.0f;
    const float sx256 = band.sx * 256.0f, sy256 = band.sy * 256.0f;
    auto at = [](float v, float limit) { return static_cast<int>(std::clamp(v, 0.0f, limit)); };
    const float fy = static_cast<float>(y) * 256.0f + 0.5f;
    for (; x < end; ++x) {
        const float ex = a[x] + s * (b[x] - a[x]);
        const float ey = a[width + x] + s * (b[width + x] - a[width + x]);
        const float lx = a[2 * width + x] + s * (b[2 * width + x] - a[2 * width + x]);
        const float ly = a[3 * width + x] + s * (b[3 * width + x] - a[3 * width + x]);
        const float k = a[4 * width + x] + s * (b[4 * width + x] - a[4 * width + x]);
        const float fx = static_cast<float>(x) * 256.0f + 0.5f;
        int e[Channels], l[Channels];
        sampleInto<Channels>(band.earlier.data, band.earlier.step, maxX, maxY,
                             at(fx + ex * sx256, limitX), at(fy + ey * sy256, limitY), e);
        sampleInto<Channels>(band.later.data, band.later.step, maxX, maxY,
                             at(fx + lx * sx256, limitX), at(fy + ly * sy256, limitY), l);
        const int w = static_cast<int>(k * 256.0f + 0.5f);
        for (int c = 0; c < Channels; ++c)
            o[x * Channels + c] =
                static_cast<uint8_t>((e[c] * (256 - w) + l[c] * w + (1 << 15)) >> 16);
    }
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

// One plane's bilinear samples of eight pixels at (x, y) in 1/256 pixel, in 1/256 of a level.
// The coordinates keep off the last column and row (at most 255/256 onto them), so that both
// neighbours of every tap exist; each tap pair is one 32-bit read ending at the pair, which
// `addresses` (the top-left taps) must allow: none below 2.
__attribute__((target("avx2,fma"))) inline __m256i sample8(const uint8_t* plane, __m256i stride,
                                                           __m256i x, __m256i y) {
    const __m256i x0 = _mm256_srli_epi32(x, 8), y0 = _mm256_srli_epi32(y, 8);
    const __m256i low = _mm256_set1_epi32(255);
    const __m256i fx = _mm256_and_si256(x, low), fy = _mm256_and_si256(y, low);
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), x0);
    const __m256i bottom = _mm256_add_epi32(top, stride);
    const auto* base = reinterpret_cast<const int*>(plane - 2);
    const __m256i t = _mm256_i32gather_epi32(base, top, 1);
    const __m256i u = _mm256_i32gather_epi32(base, bottom, 1);
    // The pair sits in each read's upper two bytes.
    const __m256i t0 = _mm256_and_si256(_mm256_srli_epi32(t, 16), low);
    const __m256i t1 = _mm256_srli_epi32(t, 24);
    const __m256i u0 = _mm256_and_si256(_mm256_srli_epi32(u, 16), low);
    const __m256i u1 = _mm256_srli_epi32(u, 24);
    const __m256i upper = _mm256_add_epi32(_mm256_slli_epi32(t0, 8),
                                           _mm256_mullo_epi32(_mm256_sub_epi32(t1, t0), fx));
    const __m256i lower = _mm256_add_epi32(_mm256_slli_epi32(u0, 8),
                                           _mm256_mullo_epi32(_mm256_sub_epi32(u1, u0), fx));
    const __m256i mixed = _mm256_add_epi32(_mm256_slli_epi32(upper, 8),
                                           _mm256_mullo_epi32(_mm256_sub_epi32(lower, upper), fy));
    return _mm256_srli_epi32(_mm256_add_epi32(mixed, _mm256_set1_epi32(128)), 8);
}

// Eight pixels of a row in 1/256 of a level.
__attribute__((target("avx2,fma"))) inline __m256i pixels8(const uint8_t* at) {
    int64_t eight;
    std::memcpy(&eight, at, 8);
    return _mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight)), 8);
}

// A widened field at pixel `at` of the row between working rows a and b (`share` of the way).
__attribute__((target("avx2,fma"))) inline __m256 field(const float* a, const float* b,
                                                        __m256 share, int at) {
    const __m256 va = _mm256_loadu_ps(a + at);
    const __m256 vb = _mm256_loadu_ps(b + at);
    return _mm256_fmadd_ps(share, _mm256_sub_ps(vb, va), va);
}

// A sampling coordinate in 1/256 pixel, kept on the plane.
__attribute__((target("avx2,fma"))) inline __m256i coordinate(__m256 zero, __m256 from,
                                                              __m256 offset, __m256 scale,
                                                              __m256 limit) {
    const __m256 v = _mm256_fmadd_ps(offset, scale, from);
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, zero), limit));
}

// The sampling coordinates of eight pixels of a row in 1/256 pixel, kept on the plane, toward the
// earlier and the later plane, and whether all eight are where they are (nothing moves there).
struct Taps8 {
    __m256i ex, ey, lx, ly;
    bool still;
};

// What the eight-pixel steps along row y share: the widened working rows around it (a, b, `share`
// of the way), the scale to the plane and its limits.
struct RowSteps {
    const float* a;
    const float* b;
    int width;
    __m256 limitX, limitY, zero, sx, sy, share, fy, steps;
    __m256i steps256, stillY;

    __attribute__((target("avx2,fma")))
    RowSteps(const Band& band, const float* rowA, const float* rowB, float s, int y)
        : a(rowA),
          b(rowB),
          width(band.earlier.cols),
          limitX(_mm256_set1_ps(static_cast<float>(width - 1) * 256.0f - 1.0f)),
          limitY(_mm256_set1_ps(static_cast<float>(band.earlier.rows - 1) * 256.0f - 1.0f)),
          zero(_mm256_setzero_ps()),
          sx(_mm256_set1_ps(band.sx * 256.0f)),
          sy(_mm256_set1_ps(band.sy * 256.0f)),
          share(_mm256_set1_ps(s)),
          fy(_mm256_set1_ps(static_cast<float>(y) * 256.0f + 0.5f)),
          steps(_mm256_setr_ps(0, 256, 512, 768, 1024, 1280, 1536, 1792)),
          steps256(_mm256_setr_epi32(0, 256, 512, 768, 1024, 1280, 1536, 1792)),
          stillY(_mm256_set1_epi32(y << 8)) {}

    __attribute__((target("avx2,fma"))) Taps8 at(int x) const {
        const __m256 fx =
            _mm256_add_ps(_mm256_set1_ps(static_cast<float>(x) * 256.0f + 0.5f), steps);
        Taps8 t;
        t.ex = coordinate(zero, fx, field(a, b, share, 0 * width + x), sx, limitX);
        t.ey = coordinate(zero, fy, field(a, b, share, width + x), sy, limitY);
        t.lx = coordinate(zero, fx, field(a, b, share, 2 * width + x), sx, limitX);
        t.ly = coordinate(zero, fy, field(a, b, share, 3 * width + x), sy, limitY);
        const __m256i stillX = _mm256_add_epi32(_mm256_set1_epi32(x << 8), steps256);
        const __m256i still = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi32(t.ex, stillX), _mm256_cmpeq_epi32(t.lx, stillX)),
            _mm256_and_si256(_mm256_cmpeq_epi32(t.ey, stillY), _mm256_cmpeq_epi32(t.ly, stillY)));
        t.still = _mm256_movemask_epi8(still) == -1;
        return t;
    }

    // The later plane's share at the eight pixels, in 1/`scale`.
    __attribute__((target("avx2,fma"))) __m256i weight(int x, float scale) const {
        return _mm256_cvttps_epi32(_mm256_fmadd_ps(field(a, b, share, 4 * width + x),
                                                   _mm256_set1_ps(scale), _mm256_set1_ps(0.5f)));
    }
};

// Row y of a one-channel plane eight pixels at a time (the rest, and any eight whose reads would
// start before the plane, go through warpPixels).
__attribute__((target("avx2,fma"))) void warpRowAvx2(const Band& band, const float* a,
                                                     const float* b, float s, int y, uint8_t* o) {
    const RowSteps row(band, a, b, s, y);
    const int width = row.width;
    const __m256i earlierStride = _mm256_set1_epi32(static_cast<int>(band.earlier.step));
    const __m256i laterStride = _mm256_set1_epi32(static_cast<int>(band.later.step));
    const __m256i half = _mm256_set1_epi32(1 << 15), full = _mm256_set1_epi32(256);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const Taps8 t = row.at(x);
        // A read starts two bytes before its pair: none may start before the plane.
        const __m256i two = _mm256_set1_epi32(2 << 8);
        const __m256i nearStart = _mm256_or_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(two, t.ex), _mm256_cmpgt_epi32(full, t.ey)),
            _mm256_and_si256(_mm256_cmpgt_epi32(two, t.lx), _mm256_cmpgt_epi32(full, t.ly)));
        if (!_mm256_testz_si256(nearStart, nearStart)) {
            warpPixels<1>(band, a, b, s, y, x, x + 8, o);
            continue;
        }
        // Where nothing moves (a still background) both samples are the pixels themselves.
        const __m256i e = t.still ? pixels8(band.earlier.ptr<uint8_t>(y) + x)
                                  : sample8(band.earlier.data, earlierStride, t.ex, t.ey);
        const __m256i l = t.still ? pixels8(band.later.ptr<uint8_t>(y) + x)
                                  : sample8(band.later.data, laterStride, t.lx, t.ly);
        const __m256i w = row.weight(x, 256.0f);
        const __m256i mixed = _mm256_add_epi32(_mm256_slli_epi32(e, 8),
                                               _mm256_mullo_epi32(_mm256_sub_epi32(l, e), w));
        const __m256i levels = _mm256_srli_epi32(_mm256_add_epi32(mixed, half), 16);
        const __m256i words = _mm256_packus_epi32(levels, levels);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const uint32_t lo = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
        const uint32_t hi = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
        std::memcpy(o + x, &lo, 4);
        std::memcpy(o + x + 4, &hi, 4);
    }
    warpPixels<1>(band, a, b, s, y, x, width, o);
}

// The four taps of eight RGBA pixels at (x, y) in 1/256 pixel, mixed bilinearly: two registers
// of 16-bit channels in 1/128 of a level, the low and high halves of each lane as
// _mm256_unpacklo_epi8 / _mm256_unpackhi_epi8 lay them out. The coordinates keep off the last
// column and row, so that all four taps lie on the plane.
struct Channels16 {
    __m256i low, high;
};

// A 32-bit value per pixel as four 16-bit copies, one for each of its channels, in that layout.
__attribute__((target("avx2,fma"))) inline Channels16 perChannel(__m256i perPixel) {
    const __m256i twice = _mm256_or_si256(perPixel, _mm256_slli_epi32(perPixel, 16));
    return {_mm256_unpacklo_epi32(twice, twice), _mm256_unpackhi_epi32(twice, twice)};
}

// left × (128 − share) + right × share, 16-bit: at most 255 × 128.
__attribute__((target("avx2,fma"))) inline __m256i across(__m256i left, __m256i right,
                                                          __m256i share) {
    return _mm256_add_epi16(
        _mm256_mullo_epi16(left, _mm256_sub_epi16(_mm256_set1_epi16(128), share)),
        _mm256_mullo_epi16(right, share));
}

// top + (bottom − top) × share, share in 1/32768.
__attribute__((target("avx2,fma"))) inline __m256i down(__m256i top, __m256i bottom,
                                                        __m256i share) {
    return _mm256_add_epi16(top, _mm256_mulhrs_epi16(_mm256_sub_epi16(bottom, top), share));
}

__attribute__((target("avx2,fma"))) inline Channels16 sampleRgba8(const uint8_t* plane,
                                                                  __m256i stride, __m256i x,
                                                                  __m256i y) {
    const __m256i x0 = _mm256_srli_epi32(x, 8), y0 = _mm256_srli_epi32(y, 8);
    // Fractions in 1/128 pixel: the products below stay within 16 bits.
    const __m256i low7 = _mm256_set1_epi32(254);
    const Channels16 fx = perChannel(_mm256_srli_epi32(_mm256_and_si256(x, low7), 1));
    const Channels16 fy = perChannel(_mm256_slli_epi32(_mm256_and_si256(y, low7), 7));
    const __m256i topLeft =
        _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), _mm256_slli_epi32(x0, 2));
    const __m256i bottomLeft = _mm256_add_epi32(topLeft, stride);
    const auto* base = reinterpret_cast<const int*>(plane);
    const __m256i four = _mm256_set1_epi32(4);
    const __m256i p00 = _mm256_i32gather_epi32(base, topLeft, 1);
    const __m256i p01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(topLeft, four), 1);
    const __m256i p10 = _mm256_i32gather_epi32(base, bottomLeft, 1);
    const __m256i p11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottomLeft, four), 1);
    const __m256i zero = _mm256_setzero_si256();
    Channels16 out;
    out.low = down(across(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p01, zero), fx.low),
                   across(_mm256_unpacklo_epi8(p10, zero), _mm256_unpacklo_epi8(p11, zero), fx.low),
                   fy.low);
    out.high = down(
        across(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p01, zero), fx.high),
        across(_mm256_unpackhi_epi8(p10, zero), _mm256_unpackhi_epi8(p11, zero), fx.high), fy.high);
    return out;
}

// Eight RGBA pixels of a row as they are, in the same layout and scale.
__attribute__((target("avx2,fma"))) inline Channels16 pixelsRgba8(const uint8_t* at) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_slli_epi16(_mm256_unpacklo_epi8(p, zero), 7),
            _mm256_slli_epi16(_mm256_unpackhi_epi8(p, zero), 7)};
}

// earlier × (128 − weight) + later × weight of one half, back to levels (16-bit).
__attribute__((target("avx2,fma"))) inline __m256i mixHalf(__m256i e, __m256i l, __m256i weight) {
    const __m256i pairsLow =
        _mm256_unpacklo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(128), weight), weight);
    const __m256i pairsHigh =
        _mm256_unpackhi_epi16(_mm256_sub_epi16(_mm256_set1_epi16(128), weight), weight);
    const __m256i round = _mm256_set1_epi32(1 << 13);
    const __m256i low = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(e, l), pairsLow), round), 14);
    const __m256i high = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(e, l), pairsHigh), round), 14);
    return _mm256_packs_epi32(low, high);
}

// Row y of an RGBA plane eight pixels at a time (the rest through warpPixels).
__attribute__((target("avx2,fma"))) void warpRgbaRowAvx2(const Band& band, const float* a,
                                                         const float* b, float s, int y,
                                                         uint8_t* o) {
    const RowSteps row(band, a, b, s, y);
    const int width = row.width;
    const __m256i earlierStride = _mm256_set1_epi32(static_cast<int>(band.earlier.step));
    const __m256i laterStride = _mm256_set1_epi32(static_cast<int>(band.later.step));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const Taps8 t = row.at(x);
        const Channels16 e = t.still ? pixelsRgba8(band.earlier.ptr<uint8_t>(y) + 4 * x)
                                     : sampleRgba8(band.earlier.data, earlierStride, t.ex, t.ey);
        const Channels16 l = t.still ? pixelsRgba8(band.later.ptr<uint8_t>(y) + 4 * x)
                                     : sampleRgba8(band.later.data, laterStride, t.lx, t.ly);
        // The later frame's share in 1/128.
        const Channels16 weight = perChannel(row.weight(x, 128.0f));
        const __m256i bytes = _mm256_packus_epi16(mixHalf(e.low, l.low, weight.low),
                                                  mixHalf(e.high, l.high, weight.high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 4 * x), bytes);
    }
    warpPixels<4>(band, a, b, s, y, x, width, o);
}

using RowWarp = void (*)(const Band&, const float*, const float*, float, int, uint8_t*);

// Rows [y0, y1) of a band, each between the two widened working rows around it.
template <RowWarp warpRow>
void warpRows(const Band& band, int y0, int y1, cv::Mat& out) {
    for (int y = y0; y < y1; ++y) {
        const Tap& ty = band.rows[static_cast<size_t>(y)];
        const size_t first = static_cast<size_t>(ty.first - band.firstWorkRow);
        const size_t second = static_cast<size_t>(ty.second - band.firstWorkRow);
        warpRow(band, band.widened + band.stride * first, band.widened + band.stride * second,
                ty.share, y, out.ptr<uint8_t>(y));
    }
}

// Mixes one band: out = earlier + weight × (later − earlier), weight in 1/256.
template <int Channels>
void mixRows(const cv::Mat& earlier, const cv::Mat& later, const cv::Mat& weight, cv::Mat& out) {
    for (int y = 0; y < out.rows; ++y) {
        const uint8_t* __restrict a = earlier.ptr<uint8_t>(y);
        const uint8_t* __restrict b = later.ptr<uint8_t>(y);
        const uint16_t* __restrict w = weight.ptr<uint16_t>(y);
        uint8_t* __restrict o = out.ptr<uint8_t>(y);
        for (int x = 0; x < out.cols; ++x) {
            const int k = w[x];
            for (int c = 0; c < Channels; ++c) {
                const int i = x * Channels + c;
                o[i] = static_cast<uint8_t>((a[i] * (256 - k) + b[i] * k + 128) >> 8);
            }
        }
    }
}

void mixBand(const cv::Mat& earlier, const cv::Mat& later, const cv::Mat& weight, cv::Mat out) {
    switch (out.channels()) {
        case 1:
            return mixRows<1>(earlier, later, weight, out);
        case 2:
            return mixRows<2>(earlier, later, weight, out);
        case 3:
            return mixRows<3>(earlier, later, weight, out);
        default:
            return mixRows<4>(earlier, later, weight, out);
    }
}

// Rows [y0, y1) of a band of any kind: sampling maps for the band, OpenCV's remap of both planes
// along them, then the mix. Faster than one pass without vector gathers, and for pixels of several
// channels, whose taps lie together.
void warpBandWithMaps(const Band& band, int y0, int y1, cv::Mat& out) {
    const int width = band.earlier.cols;
    cv::Mat earlierMap(y1 - y0, width, CV_32FC2), laterMap(y1 - y0, width, CV_32FC2);
    cv::Mat weight(y1 - y0, width, CV_16UC1), earlierBand, laterBand;
    for (int y = y0; y < y1; ++y) {
        const Tap& ty = band.rows[static_cast<size_t>(y)];
        const float* __restrict a =
            band.widened + band.stride * static_cast<size_t>(ty.first - band.firstWorkRow);
        const float* __restrict b =
            band.widened + band.stride * static_cast<size_t>(ty.second - band.firstWorkRow);
        const float s = ty.share;
        float* __restrict em = earlierMap.ptr<float>(y - y0);
        float* __restrict lm = laterMap.ptr<float>(y - y0);
        uint16_t* __restrict w = weight.ptr<uint16_t>(y - y0);
        const float fy = static_cast<float>(y);
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x);
            em[2 * x] = fx + band.sx * (a[x] + s * (b[x] - a[x]));
            em[2 * x + 1] = fy + band.sy * (a[width + x] + s * (b[width + x] - a[width + x]));
            lm[2 * x] =
                fx + band.sx * (a[2 * width + x] + s * (b[2 * width + x] - a[2 * width + x]));
            lm[2 * x + 1] =
                fy + band.sy * (a[3 * width + x] + s * (b[3 * width + x] - a[3 * width + x]));
            const float k = a[4 * width + x] + s * (b[4 * width + x] - a[4 * width + x]);
            w[x] = static_cast<uint16_t>(k * 256.0f + 0.5f);
        }
    }
    cv::remap(band.earlier, earlierBand, earlierMap, cv::noArray(), cv::INTER_LINEAR,
              cv::BORDER_REPLICATE);
    cv::remap(band.later, laterBand, laterMap, cv::noArray(), cv::INTER_LINEAR,
              cv::BORDER_REPLICATE);
    mixBand(earlierBand, laterBand, weight, out.rowRange(y0, y1));
}

void warpBandOf(const Band& band, int y0, int y1, cv::Mat& out) {
    // The vector reads address a plane in 32-bit offsets.
    auto addressable = [](const cv::Mat& m) { return m.step * m.rows < size_t(1) << 31; };
    const int channels = band.earlier.channels();
    const bool vectors = hasAvx2() && band.earlier.cols >= 2 && band.earlier.rows >= 2 &&
                         addressable(band.earlier) && addressable(band.later);
    if (vectors && channels == 1)
        warpRows<warpRowAvx2>(band, y0, y1, out);
    else if (vectors && channels == 4)
        warpRows<warpRgbaRowAvx2>(band, y0, y1, out);
    else
        warpBandWithMaps(band, y0, y1, out);
}

}  // namespace

void warpPlane(const cv::Mat& earlier, const cv::Mat& later, const MotionPair::Instant& instant,
               cv::Mat& out) {
    out.create(earlier.size(), earlier.type());
    const cv::Size work = instant.laterWeight.size();
    const std::vector<Tap> columns = tapsFor(earlier.cols, work.width);
    const std::vector<Tap> rows = tapsFor(earlier.rows, work.height);
    const float sx = static_cast<float>(earlier.cols) / work.width;
    const float sy = static_cast<float>(earlier.rows) / work.height;
    const int bands = (earlier.rows + kBandRows - 1) / kBandRows;
    const int width = earlier.cols;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        std::vector<float> widened;
        for (int band = range.start; band < range.end; ++band) {
            const int y0 = band * kBandRows;
            const int y1 = std::min(earlier.rows, y0 + kBandRows);
            // The working rows this band falls between, each widened once.
            const int first = rows[static_cast<size_t>(y0)].first;
            const int last = rows[static_cast<size_t>(y1 - 1)].second;
            const size_t stride = 5 * static_cast<size_t>(width);
            widened.resize(stride * static_cast<size_t>(last - first + 1));
            for (int r = first; r <= last; ++r)
                widenRow(instant, r, columns, widened.data() + stride * (r - first), width);
            warpBandOf({earlier, later, widened.data(), stride, first, rows, sx, sy}, y0, y1, out);
        }
    });
}

}  // namespace vantro::cv_
