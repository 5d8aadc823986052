#include "Imaging/PlanarResampler.h"

#include <algorithm>
#include <cmath>

#include <cstring>

#include "Imaging/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantro::imaging {

namespace {

constexpr int kUnit = 1 << 14;
// Two neighbouring output pixels at the 2:1 limit read texels at most three apart, say 5 to 8,
// which lie in chroma samples 2 to 4. So at most three taps get weight; the fourth completes the
// second pair for the multiply-add.
constexpr int kTaps = 4;

// Weights of up to kTaps consecutive source chroma samples, in 1/32768 while they are summed.
struct ChromaTaps {
    int base = 0;
    int w[kTaps] = {0, 0, 0, 0};
};

// One output pixel's bilinear pair on the luma grid, spread over the chroma samples that
// colour those texels, added with half weight (two pixels make one chroma sample).
void addPixel(ChromaTaps& t, int x0, int x1, int w1) {
    // The base must already be the smallest chroma index of both pixels, or the subscript goes
    // negative. With base 2, texels 5 and 6 and w1 = 4096, tap 0 gains 12288 and tap 1 gains 4096;
    // texels 4 and 5 would both feed tap 0.
    t.w[(x0 >> 1) - t.base] += kUnit - w1;
    t.w[(x1 >> 1) - t.base] += w1;
}

// 1/32768 → 1/16384, keeping the sum exact.
void halve(ChromaTaps& t) {
    int sum = 0, big = 0;
    for (int k = 0; k < kTaps; ++k) {
        // Rounding up can push the total past 16384: 12289, 16384, 4095 become 6145, 8192, 2048,
        // which is 16385. The largest weight absorbs the difference, where it matters least, so
        // flat areas keep their exact level.
        t.w[k] = (t.w[k] + 1) >> 1;
        sum += t.w[k];
        if (t.w[k] > t.w[big])
            big = k;
    }
    t.w[big] += kUnit - sum;
}

// Both halves must be non-negative and lo must fit in 16 bits, or its upper bits would leak into
// hi. The low half meets the first sample of a pair in the vector multiply-add.
int32_t pack(int lo, int hi) {
    return static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | static_cast<uint32_t>(lo));
}

inline uint8_t level(int q) {
    return static_cast<uint8_t>(std::clamp((q + 64) >> 7, 0, 255));
}

// Up to three rows r[k] with weights w[k] in 1/16384 (summing to 16384) → 1/128 levels, the
// rounding the RGBA path blends with.
void blendRows(const uint8_t* const* r, const int* w, int n, int count, int16_t* out) {
    // The largest result is 255 × 128 = 32640, so it fits an int16 as long as the weights sum to
    // 16384.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(64);
    const __m128i w01 = _mm_set1_epi32(static_cast<int32_t>(
        (static_cast<uint32_t>(n > 1 ? w[1] : 0) << 16) | static_cast<uint32_t>(w[0])));
    const __m128i w2 = _mm_set1_epi32(n > 2 ? w[2] : 0);
    // Missing rows alias r[0] with weight 0, so the loop can load three rows without branching and
    // without touching an invalid pointer.
    const uint8_t* r1 = n > 1 ? r[1] : r[0];
    const uint8_t* r2 = n > 2 ? r[2] : r[0];
    // More than three rows would not fit the two weight registers, so they fall through to the
    // scalar loop, which also takes the last count % 16 samples.
    for (; n <= 3 && i + 16 <= count; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[0] + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + i));
        const __m128i ab[2] = {_mm_unpacklo_epi8(a, b), _mm_unpackhi_epi8(a, b)};
        const __m128i cz[2] = {_mm_unpacklo_epi8(c, zero), _mm_unpackhi_epi8(c, zero)};
        for (int h = 0; h < 2; ++h) {
            // (a, b) byte pairs widened to int16 pairs, weighted in one madd.
            __m128i lo = _mm_unpacklo_epi8(ab[h], zero), hi = _mm_unpackhi_epi8(ab[h], zero);
            __m128i s0 = _mm_madd_epi16(lo, w01), s1 = _mm_madd_epi16(hi, w01);
            if (n > 2) {
                s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(cz[h], zero), w2));
                s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(cz[h], zero), w2));
            }
            s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), 7);
            s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), 7);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8 * h), _mm_packs_epi32(s0, s1));
        }
    }
#endif
    for (; i < count; ++i) {
        int sum = 64;
        for (int k = 0; k < n; ++k)
            sum += r[k][i] * w[k];
        out[i] = static_cast<int16_t>(sum >> 7);
    }
}

#if defined(__SSE2__)
// The pair (row[i], row[i + 1]) as one 32-bit word, first in the low half.
inline int32_t pairAt(const int16_t* row, int i) {
    int32_t v;
    // The index can be odd, so the address need not be aligned for a 32-bit load; memcpy allows
    // that.
    std::memcpy(&v, row + i, sizeof v);
    return v;
}

// Four 32-bit sums of products in 1/16384 of 1/128 levels → four bytes.
inline void storeLevels4(__m128i sums, uint8_t* out) {
    // The two roundings must stay separate to match the scalar tail. A sum of 1040384 (63.5 in
    // 1/128) rounds to 64 and then to level 1, while a single shift by 21 would give 0.
    const __m128i round = _mm_set1_epi32(1 << 13), half = _mm_set1_epi32(64);
    __m128i q = _mm_srai_epi32(_mm_add_epi32(sums, round), 14);
    q = _mm_srai_epi32(_mm_add_epi32(q, half), 7);
    __m128i packed = _mm_packus_epi16(_mm_packs_epi32(q, q), q);
    const int32_t bytes = _mm_cvtsi128_si32(packed);
    std::memcpy(out, &bytes, sizeof bytes);
}

// Returns how many outputs it wrote, a multiple of four; the caller finishes the rest. The row
// starts at source column xs, hence the subtraction. A pair reaches one sample past x0 even at the
// last column, so the row needs padding there.
int lumaColumnsSse2(const int16_t* row, const int32_t* x0, const int32_t* weights, int xs,
                    int count, uint8_t* out) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i pairs = _mm_set_epi32(pairAt(row, x0[i + 3] - xs), pairAt(row, x0[i + 2] - xs),
                                      pairAt(row, x0[i + 1] - xs), pairAt(row, x0[i] - xs));
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
        storeLevels4(_mm_madd_epi16(pairs, w), out + i);
    }
    return i;
}

int chromaColumnsSse2(const int16_t* row, const int32_t* base, const int32_t* w01,
                      const int32_t* w23, int xs, int count, uint8_t* out) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const int b0 = base[i] - xs, b1 = base[i + 1] - xs, b2 = base[i + 2] - xs,
                  b3 = base[i + 3] - xs;
        __m128i p0 =
            _mm_set_epi32(pairAt(row, b3), pairAt(row, b2), pairAt(row, b1), pairAt(row, b0));
        __m128i p1 = _mm_set_epi32(pairAt(row, b3 + 2), pairAt(row, b2 + 2), pairAt(row, b1 + 2),
                                   pairAt(row, b0 + 2));
        __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w01 + i));
        __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w23 + i));
        storeLevels4(_mm_add_epi32(_mm_madd_epi16(p0, w0), _mm_madd_epi16(p1, w1)), out + i);
    }
    return i;
}
#endif

#if defined(VANTRO_AVX2)
#define VANTRO_AVX2_PLANAR 1

// Eight 32-bit sums in 1/16384 of 1/128 levels → eight bytes.
__attribute__((target("avx2"))) inline void storeLevels8(__m256i sums, uint8_t* out) {
    const __m256i round = _mm256_set1_epi32(1 << 13), half = _mm256_set1_epi32(64);
    __m256i q = _mm256_srai_epi32(_mm256_add_epi32(sums, round), 14);
    q = _mm256_srai_epi32(_mm256_add_epi32(q, half), 7);
    __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(q, q), _mm256_setzero_si256());
    // Each lane holds its four bytes at its start.
    __m256i ordered =
        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(ordered));
}

// The eight pairs (row[j], row[j + 1]) for j = at ... at + 7, one 32-bit word each.
__attribute__((target("avx2"))) inline __m256i pairsFrom(const int16_t* row, int at) {
    // Reads nine samples, row[at] to row[at + 8], whichever of them are used later. The eight
    // padding samples behind the row exist for this.
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at + 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi16(a, b)),
                                   _mm_unpackhi_epi16(a, b), 1);
}

// Eight outputs at a time whose source pairs lie within eight of the first one's (any zoom of
// at most 8:7 shrink): the pairs are loaded once and permuted into place.
__attribute__((target("avx2"))) int lumaColumnsAvx2(const int16_t* row, const int32_t* x0,
                                                    const int32_t* weights, int xs, int count,
                                                    uint8_t* out) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Positions run steadily up, or down when mirrored, so the smallest and largest of the
        // eight are at the ends.
        const int first = std::min(x0[i], x0[i + 7]);
        __m256i idx = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0 + i)),
                                       _mm256_set1_epi32(first));
        // The permutation looks at three index bits, so an offset above 7 would wrap to a wrong
        // pair. At a step of 1.5 the eight positions span at least 10, so the loop stops at once
        // and the SSE2 pass takes over.
        if (std::max(x0[i], x0[i + 7]) - first > 7)
            break;
        __m256i pairs = _mm256_permutevar8x32_epi32(pairsFrom(row, first - xs), idx);
        __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        storeLevels8(_mm256_madd_epi16(pairs, w), out + i);
    }
    return i;
}

__attribute__((target("avx2"))) int chromaColumnsAvx2(const int16_t* row, const int32_t* base,
                                                      const int32_t* w01, const int32_t* w23,
                                                      int xs, int count, uint8_t* out) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const int first = std::min(base[i], base[i + 7]);
        if (std::max(base[i], base[i + 7]) - first > 7)
            break;
        __m256i idx =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i)),
                             _mm256_set1_epi32(first));
        __m256i p0 = _mm256_permutevar8x32_epi32(pairsFrom(row, first - xs), idx);
        // The same offsets serve taps 2 and 3, because the window itself is moved on by two
        // samples.
        __m256i p1 = _mm256_permutevar8x32_epi32(pairsFrom(row, first - xs + 2), idx);
        __m256i a =
            _mm256_madd_epi16(p0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w01 + i)));
        __m256i b =
            _mm256_madd_epi16(p1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w23 + i)));
        storeLevels8(_mm256_add_epi32(a, b), out + i);
    }
    return i;
}
#endif

void lumaColumns(const int16_t* row, const ColumnTable& t, int xs, int width, uint8_t* out) {
    int i = 0;
#if defined(VANTRO_AVX2_PLANAR)
    if (hasAvx2())
        i = lumaColumnsAvx2(row, t.x0.data(), t.weights.data(), xs, width, out);
#endif
#if defined(__SSE2__)
    // The pointers are already advanced by i, so the returned count is relative and has to be
    // added, not assigned.
    i += lumaColumnsSse2(row, t.x0.data() + i, t.weights.data() + i, xs, width - i, out + i);
#endif
    for (; i < width; ++i) {
        const int16_t* a = row + (t.x0[i] - xs);
        // The first texel's weight sits in the low half and the second's in the high half. Going
        // through uint32_t keeps the shift from extending a sign.
        const int w0 = t.weights[i] & 0xFFFF, w = static_cast<uint32_t>(t.weights[i]) >> 16;
        out[i] = level((a[0] * w0 + a[1] * w + (1 << 13)) >> 14);
    }
}

void chromaColumns(const int16_t* row, const PlanarTables& t, int xs, int count, uint8_t* out) {
    int i = 0;
    const int32_t* w01 = t.chromaWeights01.data();
    const int32_t* w23 = t.chromaWeights23.data();
#if defined(VANTRO_AVX2_PLANAR)
    if (hasAvx2())
        i = chromaColumnsAvx2(row, t.chromaBase.data(), w01, w23, xs, count, out);
#endif
#if defined(__SSE2__)
    i += chromaColumnsSse2(row, t.chromaBase.data() + i, w01 + i, w23 + i, xs, count - i, out + i);
#endif
    for (; i < count; ++i) {
        const int16_t* a = row + (t.chromaBase[i] - xs);
        // Starts at half of 1/16384 units so the final shift rounds to nearest, as the vector
        // passes do.
        int s = 1 << 13;
        const uint32_t p = static_cast<uint32_t>(w01[i]), q = static_cast<uint32_t>(w23[i]);
        s += a[0] * static_cast<int>(p & 0xFFFF) + a[1] * static_cast<int>(p >> 16);
        s += a[2] * static_cast<int>(q & 0xFFFF) + a[3] * static_cast<int>(q >> 16);
        out[i] = level(s >> 14);
    }
}

}  // namespace

bool planarResampling(const PlanarPicture& p, const AffineTransform& m) {
    // Other colours need converting, which the colour path does.
    if (!p.isEncoderReady() || p.width <= 0 || p.height <= 0 || !std::isfinite(m.tx) ||
        !std::isfinite(m.ty))
        return false;
    // Signs are free, so mirrored maps pass. The limit of 2 is what keeps chroma within the taps,
    // and the comparison also rejects NaN and infinite factors, which is why the earlier test
    // covers just the offsets.
    const bool straight =
        m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0 && std::abs(m.a) <= 2 && std::abs(m.d) <= 2;
    const bool turned =
        m.a == 0 && m.d == 0 && m.b != 0 && m.c != 0 && std::abs(m.b) <= 2 && std::abs(m.c) <= 2;
    return straight || turned;
}

// Blends up to three source columns `columns` (weights in 1/16384) down the rows first ...
// first + count − 1 → 1/128 levels: what a quarter-turned output row reads.
void blendColumns(const uint8_t* plane, int stride, const int* columns, const int* w, int n,
                  int first, int count, int16_t* out) {
    // Here `columns` are absolute source columns, while out[0] belongs to source row `first`; the
    // pointer steps down one source row per output sample.
    const uint8_t* p = plane + static_cast<ptrdiff_t>(first) * stride;
    for (int i = 0; i < count; ++i, p += stride) {
        int sum = 64;
        for (int k = 0; k < n; ++k)
            sum += p[columns[k]] * w[k];
        out[i] = static_cast<int16_t>(sum >> 7);
    }
}

// Expects a map that planarResampling accepted and a width of at least 1, since the ends of the
// luma table are read without a check. The result holds for this picture size, map and width,
// whichever rows are rendered.
PlanarTables makePlanarTables(const PlanarPicture& p, const AffineTransform& map, int width) {
    PlanarTables t;
    // Enough to tell the two cases apart, because an accepted map that is not turned has a nonzero
    // a.
    t.turned = map.a == 0;
    // Output columns run along the source's rows or, turned, down its columns.
    t.luma = t.turned
                 ? makeLineTable(p.height, -map.b, p.height - 0.5 - map.b * 0.5 - map.ty, width)
                 : makeColumnTable(p.width, map, width);
    const int chromaCount = (width + 1) / 2;
    t.chromaBase.resize(chromaCount);
    t.chromaWeights01.resize(chromaCount);
    t.chromaWeights23.resize(chromaCount);
    const auto& x0 = t.luma.x0;
    const auto& x1 = t.luma.x1;
    auto weightOf = [&](int i) {
        return static_cast<int>(static_cast<uint32_t>(t.luma.weights[i]) >> 16);
    };
    // The positions are monotonic, so the extremes are at the two ends, whichever way the output
    // runs.
    t.lumaFirst = std::min(x0.front(), x0.back());
    t.lumaLast = std::max(x1.front(), x1.back());
    t.chromaFirst = INT32_MAX;
    t.chromaLast = 0;
    for (int c = 0; c < chromaCount; ++c) {
        // With an odd width the last column is paired with itself: for width 5, chroma column 2
        // uses pixel 4 twice, so the weights still total 32768.
        const int a = 2 * c, b = std::min(2 * c + 1, width - 1);
        ChromaTaps taps;
        // Texel pairs 5, 6 and 7, 8 give base 2. With second weights of 4096 the taps become
        // 12288, 16384, 4096, and 6144, 8192, 2048 once halved. Taking the minimum of four covers
        // mirrored maps, where b lies before a.
        taps.base = std::min({x0[a], x1[a], x0[b], x1[b]}) >> 1;
        addPixel(taps, x0[a], x1[a], weightOf(a));
        addPixel(taps, x0[b], x1[b], weightOf(b));
        halve(taps);
        t.chromaBase[c] = taps.base;
        t.chromaWeights01[c] = pack(taps.w[0], taps.w[1]);
        t.chromaWeights23[c] = pack(taps.w[2], taps.w[3]);
        t.chromaFirst = std::min(t.chromaFirst, taps.base);
        // Counts the full four taps even if the last have no weight, because the column pass loads
        // them. This can point past the plane's edge, which resamplePlanarRows pads.
        t.chromaLast = std::max(t.chromaLast, taps.base + kTaps - 1);
    }
    return t;
}

void resamplePlanarRows(const PlanarPicture& p, const AffineTransform& map, const PlanarTables& t,
                        int width, int height, int first, uint8_t* y0, uint8_t* y1, uint8_t* u,
                        uint8_t* v, PlanarScratch& scratch) {
    const int lumaSpan = t.lumaLast - t.lumaFirst + 1;
    const int chromaSpan = t.chromaLast - t.chromaFirst + 1;
    // The column passes read one sample past the last they weigh (with weight 0).
    scratch.row.resize(static_cast<size_t>(std::max(lumaSpan, chromaSpan)) + 8);
    // Taken after the resize, which may move the storage.
    int16_t* row = scratch.row.data();
    // The source lines (rows, or columns when turned) each output row samples between.
    int rows0[2], rows1[2], weights[2];
    const int count = y1 ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        // Output rows count from the top but map space points up: for height 1080, row 0 has its
        // centre at 1079.5 and row 1 at 1078.5.
        const double py = height - 1 - (first + k) + 0.5;
        if (t.turned) {
            fixedPointColumns(p.width, map, py, rows0[k], rows1[k], weights[k]);
            const int columns[2] = {rows0[k], rows1[k]};
            const int cw[2] = {kUnit - weights[k], weights[k]};
            blendColumns(p.planes[0], p.strides[0], columns, cw, 2, t.lumaFirst, lumaSpan, row);
        } else {
            fixedPointRows(p.height, map, py, rows0[k], rows1[k], weights[k]);
            // Both pointers start at column lumaFirst, so row[0] is that column, which is what
            // lumaColumns subtracts.
            const uint8_t* r[2] = {p.row(0, rows0[k]) + t.lumaFirst,
                                   p.row(0, rows1[k]) + t.lumaFirst};
            const int rw[2] = {kUnit - weights[k], weights[k]};
            blendRows(r, rw, 2, lumaSpan, row);
        }
        // At the source's last column the pair reads one of these with weight 0; the wider loads
        // also touch them, so they must exist.
        std::fill(row + lumaSpan, row + lumaSpan + 8, int16_t{0});
        lumaColumns(row, t.luma, t.lumaFirst, width, k == 0 ? y0 : y1);
    }
    // A lone last row stands in for its missing partner, so the chroma weights still total 32768
    // before halving.
    if (count == 1) {
        rows0[1] = rows0[0];
        rows1[1] = rows1[0];
        weights[1] = weights[0];
    }
    // The chroma rows both output rows' texels take their colour from.
    ChromaTaps taps;
    // Same construction as for the columns in makePlanarTables, now across the output rows, so
    // chroma is averaged over 2 × 2 output pixels.
    taps.base = std::min({rows0[0], rows1[0], rows0[1], rows1[1]}) >> 1;
    addPixel(taps, rows0[0], rows1[0], weights[0]);
    addPixel(taps, rows0[1], rows1[1], weights[1]);
    halve(taps);
    int n = 0;
    const uint8_t* rows[kTaps];
    int lines[kTaps];
    int w[kTaps];
    // Lines across the output rows, and along them (the samples the column pass reads).
    const int lastAcross = (t.turned ? p.chromaWidth() : p.chromaHeight()) - 1;
    const int lastAlong = (t.turned ? p.chromaHeight() : p.chromaWidth()) - 1;
    // Samples past the plane's edge only ever get weight 0; they repeat the last one.
    const int readable = std::min(chromaSpan, lastAlong - t.chromaFirst + 1);
    const int chromaCount = (width + 1) / 2;
    for (int plane = 1; plane <= 2; ++plane) {
        n = 0;
        for (int k = 0; k < kTaps; ++k) {
            // Dropping weightless taps leaves at most three lines, which keeps blendRows on its
            // vector path.
            if (taps.w[k] == 0)
                continue;
            lines[n] = std::min(taps.base + k, lastAcross);
            rows[n] = t.turned ? nullptr : p.row(plane, lines[n]) + t.chromaFirst;
            w[n++] = taps.w[k];
        }
        if (t.turned)
            blendColumns(p.planes[plane], p.strides[plane], lines, w, n, t.chromaFirst, readable,
                         row);
        else
            blendRows(rows, w, n, readable, row);
        // The fill runs eight samples past the span as well, since the AVX2 loads reach beyond the
        // last tap. If the last base is chroma column 959 of 960, columns 960 to 962 are filled
        // here too.
        std::fill(row + readable, row + chromaSpan + 8, readable > 0 ? row[readable - 1] : 0);
        chromaColumns(row, t, t.chromaFirst, chromaCount, plane == 1 ? u : v);
    }
}

}  // namespace vantro::imaging
