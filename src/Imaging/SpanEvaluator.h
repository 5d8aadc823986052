#pragma once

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

    explicit SpanEvaluator(const RenderPlan& plan);

    // Output row `row` (0 = bottom), columns x0 ... x0 + n − 1 with n ≤ kChunk.
    Span evaluate(int row, int x0, int n);

  private:
    Span eval(int step, double py, int x0, int n);
    Span leafRange(const PlanStep& step, int index, double py, int x0, int n) const;
    Span blend(const PlanStep& step, Span fg, Span bg);
    void stripes(const PlanStep& step, double py, int x0, Span s) const;
    void vignette(const PlanStep& step, double py, int x0, Span s) const;

    const RenderPlan& plan_;
    std::unique_ptr<float[]> buffers_;
    std::vector<float> scratch_;
};

}  // namespace vantro::imaging
