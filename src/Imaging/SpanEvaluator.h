#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Imaging/RenderPlan.h"

namespace vantro::imaging {

// Pixels x0 + lo ... x0 + hi − 1 of a chunk, premultiplied RGBA at data[4·(x − x0)]; the rest of
// the chunk is transparent.
struct Span {
    float* data = nullptr;
    int lo = 0, hi = 0;
    bool empty() const { return hi <= lo; }
};

// Evaluates a plan over chunks of one output row. One per thread: it owns the chunk buffers.
class SpanEvaluator {
  public:
    static constexpr int kChunk = 256;

    // bytes: the render ends in 8-bit output, so opaque bitmaps may be sampled in fixed point.
    explicit SpanEvaluator(const RenderPlan& plan, bool bytes = false);

    // Output row `row` (0 = bottom), columns x0 ... x0 + n − 1 with n ≤ kChunk.
    Span evaluate(int row, int x0, int n);
    // The whole output row `row` (0 = bottom), `width` pixels, as 8-bit straight RGBA, for plans
    // that are a single raster: fixed point, no floats. False when this row needs the float
    // path (a texel it reads is not opaque, or the bitmap is shrunk too strongly).
    bool evaluateRaster8(int row, int width, uint8_t* out);

  private:
    // Where a step can be non-transparent in the current chunk (from its regions alone), and
    // whether it is opaque all over that interval.
    struct Support {
        int lo = 0, hi = 0;
        bool opaque = false;
        bool empty() const { return hi <= lo; }
    };

    const Support& support(int step);
    // The step's pixels over at least [lo, hi) ∩ its support; nothing outside [lo, hi).
    Span eval(int step, int lo, int hi);
    Span blend(const PlanStep& step, int lo, int hi);
    Span sourceAtop(const PlanStep& step, int lo, int hi);
    void stripes(const PlanStep& step, Span s) const;
    void vignette(const PlanStep& step, Span s) const;
    float* buffer(int step) const;

    const RenderPlan& plan_;
    std::unique_ptr<float[]> buffers_;
    std::vector<float> scratch_;
    std::vector<int16_t> scratch16_;
    std::vector<Support> supports_;
    std::vector<uint64_t> supportStamps_;
    // Leaves: the columns of the whole current row inside their regions, clipped once a row.
    struct RowSupport {
        int lo = 0, hi = 0;
        uint64_t row = 0;
    };
    std::vector<RowSupport> rowSupports_;
    uint64_t stamp_ = 0;
    uint64_t rowStamp_ = 0;
    int row_ = -1;
    bool bytes_ = false;
    double py_ = 0;
    int x0_ = 0, n_ = 0;
};

}  // namespace vantro::imaging
