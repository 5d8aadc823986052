#include "Imaging/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Imaging/BandPool.h"
#include "Imaging/CpuFeatures.h"
#include "Imaging/ImageNode.h"
#include "Imaging/PixelSimd.h"
#include "Imaging/PlanarMono.h"
#include "Imaging/PlanarResampler.h"
#include "Imaging/RenderPlan.h"
#include "Imaging/SpanEvaluator.h"
#include "Imaging/YuvConversion.h"

namespace vantro {

using imaging::RenderPlan;
using imaging::Span;
using imaging::SpanEvaluator;

namespace {

// Outputs beyond these are refused rather than allocated.
constexpr int kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t{1} << 26;
constexpr int64_t kMaxFloatPixels = int64_t{1} << 24;
constexpr int kMaxThreads = 256;
// A single bitmap sampled in fixed point costs about 1.4 ns a pixel: up to this size (the preview
// at twice its pixels) the calling thread alone takes under a millisecond.
constexpr int64_t kSerialRasterPixels = int64_t{1} << 19;

// Names a pool thread after its role the first time it renders. (A scheduler observer would do
// it on entry, but TBB may free the observer's record only after the process has ended.)
void nameRenderThread(std::thread::id caller) {
    thread_local bool named = false;
    if (named || std::this_thread::get_id() == caller)
        return;
    named = true;
    nameThisThread("render");
    lowerThisThreadsPriority();
}

bool validRequest(const Rect& rect, int width, int height, int64_t maxPixels) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        int64_t{width} * height > maxPixels)
        return false;
    return !rect.isEmpty() && !rect.isInfinite() && std::isfinite(rect.x) &&
           std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height);
}

#if defined(VANTRO_AVX2)
#define VANTRO_AVX2_BYTES 1

// Groups of eight opaque pixels (alpha ≥ 1) → bytes, with storeOpaque8x4's arithmetic; stops at
// the first group with a pixel that is not opaque. Returns how many pixels it wrote.
__attribute__((target("avx2"))) int writeOpaqueAvx2(const float* src, int count, uint8_t* dst) {
    const __m256 k = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 p[4];
        int opaque = 0xFF;
        for (int j = 0; j < 4; ++j) {
            p[j] = _mm256_loadu_ps(src + 4 * i + 8 * j);
            opaque &= _mm256_movemask_ps(_mm256_cmp_ps(p[j], one, _CMP_GE_OQ));
        }
        if ((opaque & 0x88) != 0x88)
            break;
        __m256i v[4];
        for (int j = 0; j < 4; ++j) {
            const __m256 c = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(p[j], k), zero), k);
            v[j] = _mm256_cvttps_epi32(_mm256_add_ps(c, half));
        }
        // Lanes hold pixels (0, 2, 4, 6) and (1, 3, 5, 7) after packing; put them in order.
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(v[0], v[1]), _mm256_packs_epi32(v[2], v[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i),
                            _mm256_permutevar8x32_epi32(packed, order));
    }
    return i;
}
#endif

// Premultiplied floats → 8-bit straight RGBA, rounded; transparent outside the span.
void writeBytes(const Span& s, int n, uint8_t* dst) {
    if (s.empty()) {
        std::memset(dst, 0, static_cast<size_t>(n) * 4);
        return;
    }
    std::memset(dst, 0, static_cast<size_t>(s.lo) * 4);
    int i = s.lo;
    for (; i + 4 <= s.hi; i += 4) {
#if defined(VANTRO_AVX2_BYTES)
        // Whole groups of four from s.lo either way, so each pixel takes the same path.
        if (imaging::hasAvx2()) {
            i += writeOpaqueAvx2(s.data + 4 * i, s.hi - i, dst + 4 * i);
            if (i + 4 > s.hi)
                break;
        }
#endif
        const float* p = s.data + 4 * i;
        if (p[3] >= 1 && p[7] >= 1 && p[11] >= 1 && p[15] >= 1) {
            imaging::storeOpaque8x4(p, dst + 4 * i);
        } else {
            for (int k = 0; k < 4; ++k)
                imaging::storeStraight8(p + 4 * k, dst + 4 * (i + k));
        }
    }
    for (; i < s.hi; ++i)
        imaging::storeStraight8(s.data + 4 * i, dst + 4 * i);
    std::memset(dst + 4 * s.hi, 0, static_cast<size_t>(n - s.hi) * 4);
}

// Unlike writeBytes this keeps the colours premultiplied. Everything is zeroed first, then the
// covered part is copied over it.
void writeFloats(const Span& s, int n, float* dst) {
    std::fill(dst, dst + static_cast<size_t>(n) * 4, 0.0f);
    if (!s.empty())
        std::copy(s.data + 4 * s.lo, s.data + 4 * s.hi, dst + 4 * s.lo);
}

}  // namespace

struct Renderer::Impl {
    explicit Impl(int n) : pool(n) {}
    imaging::BandPool pool;

    // Output pixel centres (i + ½, r + ½), r counted from the bottom, into image space.
    static std::optional<RenderPlan> compile(const Image& image, const Rect& rect, int width,
                                             int height, bool planarRoot = false) {
        // Scales by image units per output pixel, then shifts to the rectangle's origin. For x =
        // 10 and a width of 200 shown on 100 columns, the centre 0.5 maps to 11 and 99.5 to 209.
        AffineTransform outputToImage{rect.width / width,   0,      0,
                                      rect.height / height, rect.x, rect.y};
        return RenderPlan::compile(image.node(), outputToImage, width, height, planarRoot);
    }

    // Runs body(slot, first, end) over groups of `group` consecutive output rows (0 = top) of
    // `height`, in parallel bands; SLOT is the running thread's index in the pool.
    template <typename Body>
    void forRowGroups(int height, int group, Body&& body) {
        const int groups = (height + group - 1) / group;
        pool.run(groups, [&](int slot, int g) {
            body(slot, g * group, std::min(height, (g + 1) * group));
        });
    }

    // Runs body(evaluator, slot, first, end) over the row groups of a compiled plan. Which thread
    // gets which rows does not change a byte: every row is evaluated on its own.
    template <typename Body>
    void run(const RenderPlan& plan, int height, int group, bool bytes, Body&& body) {
        const std::thread::id caller = std::this_thread::get_id();
        imaging::PerSlot<SpanEvaluator> evaluators(pool, [&plan, bytes, caller] {
            nameRenderThread(caller);
            return SpanEvaluator(plan, bytes);
        });
        forRowGroups(height, group, [&](int slot, int first, int end) {
            body(evaluators.local(slot), slot, first, end);
        });
    }

    template <typename Body>
    bool run(const Image& image, const Rect& rect, int width, int height, int group, bool bytes,
             Body&& body) {
        // A recipe over the plan's limits fails before `body` has run, so the caller's output is
        // still untouched.
        auto plan = compile(image, rect, width, height);
        if (!plan)
            return false;
        run(*plan, height, group, bytes, body);
        return true;
    }
};

namespace {

// Output row j (0 = top) as 8-bit straight RGBA.
void writeRowBytes(SpanEvaluator& ev, int height, int width, int j, uint8_t* dst) {
    // With a height of 4, output row 0 is evaluator row 3.
    const int r = height - 1 - j;
    // The fast path may give up on a row. The loop below then writes the row from its first pixel
    // to its last, so nothing left in dst by the attempt survives.
    if (ev.evaluateRaster8(r, width, dst))
        return;
    // Evaluators work on at most kChunk pixels at a time; the last chunk takes what remains of the
    // width.
    for (int x0 = 0; x0 < width; x0 += SpanEvaluator::kChunk) {
        int n = std::min(SpanEvaluator::kChunk, width - x0);
        writeBytes(ev.evaluate(r, x0, n), n, dst + static_cast<size_t>(x0) * 4);
    }
}

}  // namespace

Renderer::Renderer(int threads) {
    int n = threads > 0 ? threads : imaging::BandPool::defaultThreads();
    impl_ = std::make_unique<Impl>(std::clamp(n, 1, kMaxThreads));
}

// Defined here because deleting Impl through unique_ptr needs its complete type.
Renderer::~Renderer() = default;

int Renderer::threads() const {
    return impl_->pool.threads();
}

// Failure gives a default-constructed buffer, never a null pointer.
std::shared_ptr<PixelBuffer> Renderer::render(const Image& image, const Rect& rect, int width,
                                              int height) const {
    // The overload called below checks again, but this test has to come before the allocation,
    // whose size depends on it.
    if (!validRequest(rect, width, height, kMaxPixels))
        return std::make_shared<PixelBuffer>();
    auto out = PixelBuffer::make(width, height);
    if (!render(image, rect, width, height, out->data.data(), out->stride))
        return std::make_shared<PixelBuffer>();
    return out;
}

bool Renderer::render(const Image& image, const Rect& rect, int width, int height, uint8_t* out,
                      int stride) const {
    if (!out || !validRequest(rect, width, height, kMaxPixels) || stride < width * 4)
        return false;
    auto plan = Impl::compile(image, rect, width, height);
    if (!plan)
        return false;
    if (plan->isSingleRaster()) {
        const imaging::PlanStep& step = plan->steps()[plan->root()];
        const bool copies = step.columns && step.columns->copies;
        if (copies || int64_t{width} * height <= kSerialRasterPixels) {
            // One bitmap sampled in fixed point (the preview's zoomed frame), small or copied:
            // the rows take less time than waking the pool's threads and letting them spin.
            SpanEvaluator ev(*plan, true);
            for (int j = 0; j < height; ++j)
                writeRowBytes(ev, height, width, j, out + static_cast<size_t>(j) * stride);
            return true;
        }
    }
    impl_->run(*plan, height, 1, true, [&](SpanEvaluator& ev, int, int first, int end) {
        for (int j = first; j < end; ++j)
            writeRowBytes(ev, height, width, j, out + static_cast<size_t>(j) * stride);
    });
    return true;
}

bool Renderer::renderYUV420(const Image& image, const Rect& rect, int width, int height, uint8_t* y,
                            int strideY, uint8_t* u, int strideU, uint8_t* v, int strideV) const {
    const int chromaWidth = (width + 1) / 2;
    if (!y || !u || !v || !validRequest(rect, width, height, kMaxPixels) || strideY < width ||
        strideU < chromaWidth || strideV < chromaWidth)
        return false;
    auto plan = Impl::compile(image, rect, width, height, true);
    if (!plan)
        return false;
    if (const PlanarPicture* picture = plan->planarRoot()) {
        // One decoded picture under an axis-aligned mapping: its planes are resampled straight
        // into the output's, with no colours in between.
        const AffineTransform& map = plan->steps()[plan->root()].map;
        const imaging::PlanarTables tables = imaging::makePlanarTables(*picture, map, width);
        const std::thread::id caller = std::this_thread::get_id();
        imaging::PerSlot<imaging::PlanarScratch> scratch(impl_->pool);
        impl_->forRowGroups(height, 2, [&](int slot, int first, int end) {
            nameRenderThread(caller);
            const bool pair = end - first == 2;
            const int c = first / 2;
            imaging::resamplePlanarRows(
                *picture, map, tables, width, height, first,
                y + static_cast<size_t>(first) * strideY,
                pair ? y + static_cast<size_t>(first + 1) * strideY : nullptr,
                u + static_cast<size_t>(c) * strideU, v + static_cast<size_t>(c) * strideV,
                scratch.local(slot));
        });
        return true;
    }
    if (const auto& mono = plan->planarMono()) {
        // A gray recipe over a decoded picture: luma from its planes, neutral chroma.
        const std::thread::id caller = std::this_thread::get_id();
        imaging::renderPlanarMono(*mono, impl_->pool, width, height, y, strideY, u, strideU, v,
                                  strideV, [caller] { nameRenderThread(caller); });
        return true;
    }
    // Two RGBA rows per thread, in cache, between the evaluation and the conversion.
    imaging::PerSlot<std::vector<uint8_t>> rows(
        impl_->pool, [width] { return std::vector<uint8_t>(static_cast<size_t>(width) * 8); });
    impl_->run(*plan, height, 2, true, [&](SpanEvaluator& ev, int slot, int first, int end) {
        uint8_t* row0 = rows.local(slot).data();
        uint8_t* row1 = row0 + static_cast<size_t>(width) * 4;
        const bool pair = end - first == 2;
        writeRowBytes(ev, height, width, first, row0);
        if (pair)
            writeRowBytes(ev, height, width, first + 1, row1);
        const int c = first / 2;
        imaging::rgbaToYUV420Rows(
            row0, pair ? row1 : nullptr, width, y + static_cast<size_t>(first) * strideY,
            pair ? y + static_cast<size_t>(first + 1) * strideY : nullptr,
            u + static_cast<size_t>(c) * strideU, v + static_cast<size_t>(c) * strideV);
    });
    return true;
}

// Tells whether such a render could read planes directly, without rendering or needing a thread
// pool. The picture is owned by the image's graph and is valid only while that graph lives.
const PlanarPicture* Renderer::directPlanarSource(const Image& image, const Rect& rect, int width,
                                                  int height, AffineTransform* map) {
    if (!validRequest(rect, width, height, kMaxPixels))
        return nullptr;
    // Must stay equal to the mapping in Impl::compile, or the answer and `map` would not match
    // what renderYUV420 samples.
    AffineTransform outputToImage{rect.width / width, 0, 0, rect.height / height, rect.x, rect.y};
    return RenderPlan::directPlanar(image.node(), outputToImage, width, height, map);
}

std::vector<float> Renderer::renderFloat(const Image& image, const Rect& rect, int width,
                                         int height) const {
    if (!validRequest(rect, width, height, kMaxFloatPixels))
        return {};
    std::vector<float> out(static_cast<size_t>(width) * height * 4);
    bool ok = impl_->run(
        image, rect, width, height, 1, false, [&](SpanEvaluator& ev, int, int first, int end) {
            for (int j = first; j < end; ++j) {
                for (int x0 = 0; x0 < width; x0 += SpanEvaluator::kChunk) {
                    int n = std::min(SpanEvaluator::kChunk, width - x0);
                    writeFloats(ev.evaluate(height - 1 - j, x0, n), n,
                                out.data() + (static_cast<size_t>(j) * width + x0) * 4);
                }
            }
        });
    if (!ok)
        return {};
    return out;
}

Renderer& Renderer::shared() {
    // Built on the first call, which C++ makes safe when several threads arrive together. The
    // argument 0 selects TBB's default thread count.
    static Renderer renderer(0);
    return renderer;
}

}  // namespace vantro
