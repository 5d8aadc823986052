#include "Imaging/SpanEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Imaging/BlendKernels.h"
#include "Imaging/RasterSampler.h"
#include "Imaging/VignetteKernel.h"

namespace vantro::imaging {

namespace {

// Maps the centre of column i into the region's space. The test is half-open, so of two rects that
// share an edge under one map, only one claims a pixel.
bool inside(const Region& r, int i, double py) {
    double px = i + 0.5;
    double u = r.map.a * px + r.map.c * py + r.map.tx;
    double v = r.map.b * px + r.map.d * py + r.map.ty;
    return u >= r.rect.x && u < r.rect.x + r.rect.width && v >= r.rect.y &&
           v < r.rect.y + r.rect.height;
}

// Narrows [lo, hi) to the columns whose centre satisfies L ≤ k·(i + ½) + c0 < U.
void solveAxis(double k, double c0, double L, double U, double& lo, double& hi) {
    // With no slope the coordinate is constant along the row, so the interval is kept whole or
    // emptied, and the division below is avoided.
    if (k == 0) {
        if (!(c0 >= L && c0 < U))
            hi = lo;
        return;
    }
    double t1 = (L - c0) / k, t2 = (U - c0) / k;
    double a, b;
    // Rising case: k = 2, c0 = 0, L = 3, U = 7 gives t1 = 1.5 and t2 = 3.5, hence columns 1 and 2.
    // Their centres map to 3 and 5, while column 3 maps to 7 and is left out.
    if (k > 0) {
        a = std::ceil(t1 - 0.5);
        b = std::ceil(t2 - 0.5);
    } else {
        // A falling slope swaps the ends, so the open bound U is now on the left. With k = -1, c0
        // = 4.5, L = 0, U = 4 this gives columns 1 to 4: column 0 maps to exactly 4 and is out,
        // column 4 maps to 0 and is in.
        a = std::floor(t2 - 0.5) + 1;
        b = std::floor(t1 - 0.5) + 1;
    }
    // max and min below would ignore a NaN in their second argument and leave the interval
    // unclipped, so it is treated as empty here.
    if (std::isnan(a) || std::isnan(b)) {
        hi = lo;
        return;
    }
    lo = std::max(lo, a);
    hi = std::min(hi, b);
}

// Columns of [lo, hi) (absolute) inside a region on the row at py.
void clipToRegion(const Region& r, double py, int& lo, int& hi) {
    if (hi <= lo)
        return;
    // The bounds are intersected as doubles because a solved column can be far outside the range
    // of int. After that they lie within the original [lo, hi), so the casts below are in range.
    double dlo = lo, dhi = hi;
    solveAxis(r.map.a, r.map.c * py + r.map.tx, r.rect.x, r.rect.x + r.rect.width, dlo, dhi);
    solveAxis(r.map.b, r.map.d * py + r.map.ty, r.rect.y, r.rect.y + r.rect.height, dlo, dhi);
    if (!(dhi > dlo)) {
        hi = lo;
        return;
    }
    // These limit the outward steps below, so a correction cannot win back columns that an earlier
    // region has cut off.
    const int start = lo, end = hi;
    int a = static_cast<int>(dlo), b = static_cast<int>(dhi);
    // The division may land one column off at a boundary; the point test decides.
    for (int k = 0; k < 3 && a < b && !inside(r, a, py); ++k)
        ++a;
    for (int k = 0; k < 3 && a > start && inside(r, a - 1, py); ++k)
        --a;
    for (int k = 0; k < 3 && b > a && !inside(r, b - 1, py); ++k)
        --b;
    for (int k = 0; k < 3 && b < end && inside(r, b, py); ++k)
        ++b;
    lo = a;
    hi = std::max(a, b);
}

// Whether every bitmap row the raster's output row at py can read is wholly transparent: the
// rows about the sampled position, one more each way than either sampler's rounding reaches.
bool readsOnlyClearRows(const PlanStep& step, double py) {
    const std::vector<uint8_t>& clear = *step.clearRows;
    const int last = static_cast<int>(clear.size()) - 1;
    const double by = last + 0.5 - (step.map.d * py + step.map.ty);
    if (!std::isfinite(by))
        return false;
    const int at = static_cast<int>(std::floor(std::clamp(by, -2.0, last + 2.0)));
    for (int y = std::clamp(at - 1, 0, last); y <= std::clamp(at + 2, 0, last); ++y) {
        if (!clear[static_cast<size_t>(y)])
            return false;
    }
    return true;
}

void fill(float* data, int lo, int hi, const Rgba& c) {
    for (int i = lo; i < hi; ++i) {
        data[4 * i + 0] = c.r;
        data[4 * i + 1] = c.g;
        data[4 * i + 2] = c.b;
        data[4 * i + 3] = c.a;
    }
}

}  // namespace

SpanEvaluator::SpanEvaluator(const RenderPlan& plan, bool bytes)
    : plan_(plan),
      buffers_(new float[std::max<size_t>(1, plan.steps().size()) * kChunk * 4]),
      supports_(plan.steps().size()),
      supportStamps_(plan.steps().size(), 0),
      rowSupports_(plan.steps().size()),
      bytes_(bytes) {}

float* SpanEvaluator::buffer(int step) const {
    return buffers_.get() + static_cast<size_t>(step) * kChunk * 4;
}

Span SpanEvaluator::evaluate(int row, int x0, int n) {
    if (plan_.root() < 0 || n <= 0)
        return {};
    ++stamp_;
    if (row != row_) {
        row_ = row;
        ++rowStamp_;
    }
    py_ = row + 0.5;
    x0_ = x0;
    n_ = std::min(n, kChunk);
    return eval(plan_.root(), 0, n_);
}

bool SpanEvaluator::evaluateRaster8(int row, int width, uint8_t* out) {
    if (!bytes_ || !plan_.isSingleRaster() || width <= 0)
        return false;
    const PlanStep& step = plan_.steps()[plan_.root()];
    const double py = row + 0.5;
    int lo = 0, hi = width;
    for (const Region& r : step.regions)
        clipToRegion(r, py, lo, hi);
    hi = std::max(lo, hi);
    if (!sampleOpaqueRow8(*step.pixels, step.map, *step.columns, py, lo, hi, out + 4 * lo,
                          scratch16_))
        return false;
    // The margins are cleared only once sampling has succeeded. If the regions leave nothing, lo
    // equals hi and the two clears together cover the whole row.
    std::memset(out, 0, static_cast<size_t>(lo) * 4);
    std::memset(out + 4 * hi, 0, static_cast<size_t>(width - hi) * 4);
    return true;
}

const SpanEvaluator::Support& SpanEvaluator::support(int index) {
    Support& s = supports_[index];
    if (supportStamps_[index] == stamp_)
        return s;
    supportStamps_[index] = stamp_;
    const PlanStep& step = plan_.steps()[index];
    switch (step.op) {
        case PlanStep::Op::Raster:
        case PlanStep::Op::Constant:
        case PlanStep::Op::Stripes: {
            int lo = x0_, hi = x0_ + n_;
            if (hi <= plan_.outputWidth()) {
                // A region is one interval of a row: clipped once, then cut to each chunk.
                RowSupport& r = rowSupports_[index];
                if (r.row != rowStamp_) {
                    r = {0, plan_.outputWidth(), rowStamp_};
                    for (const Region& region : step.regions)
                        clipToRegion(region, py_, r.lo, r.hi);
                    r.hi = std::max(r.lo, r.hi);
                    if (step.clearRows && r.lo < r.hi && readsOnlyClearRows(step, py_))
                        r.hi = r.lo;
                }
                lo = std::clamp(r.lo, lo, hi);
                hi = std::clamp(r.hi, lo, hi);
            } else {
                for (const Region& r : step.regions)
                    clipToRegion(r, py_, lo, hi);
                if (step.clearRows && lo < hi && readsOnlyClearRows(step, py_))
                    hi = lo;
            }
            s = {lo - x0_, std::max(lo, hi) - x0_, step.opaque};
            break;
        }
        case PlanStep::Op::Mono:
        case PlanStep::Op::Vignette:
            s = support(step.first);
            break;
        case PlanStep::Op::Blend: {
            Support f = support(step.first);
            Support b = support(step.second);
            if (step.blend == BlendKind::SourceAtop) {
                s = b;
            } else if (step.blend == BlendKind::Minimum) {
                s = {std::max(f.lo, b.lo), std::min(f.hi, b.hi), f.opaque && b.opaque};
            } else if (f.empty()) {
                s = b;
            } else if (b.empty()) {
                s = f;
            } else {
                // Opaque only when no transparent gap separates the two.
                bool joined = f.lo <= b.hi && b.lo <= f.hi;
                s = {std::min(f.lo, b.lo), std::max(f.hi, b.hi), f.opaque && b.opaque && joined};
            }
            break;
        }
    }
    if (s.hi < s.lo)
        s.hi = s.lo;
    return s;
}

Span SpanEvaluator::eval(int index, int lo, int hi) {
    const PlanStep& step = plan_.steps()[index];
    switch (step.op) {
        case PlanStep::Op::Raster:
        case PlanStep::Op::Constant:
        case PlanStep::Op::Stripes: {
            const Support& sup = support(index);
            Span s{buffer(index), std::max(lo, sup.lo), std::min(hi, sup.hi)};
            if (s.empty())
                return {};
            if (step.op == PlanStep::Op::Raster) {
                if (!(bytes_ && step.fixedPoint &&
                      sampleOpaqueRowFixed(*step.pixels, step.map, *step.columns, py_, x0_ + s.lo,
                                           x0_ + s.hi, s.data + 4 * s.lo, scratch16_)))
                    sampleRasterRow(*step.pixels, step.map, step.columns.get(), step.opaque, py_,
                                    x0_ + s.lo, x0_ + s.hi, s.data + 4 * s.lo, scratch_);
            } else if (step.op == PlanStep::Op::Constant)
                fill(s.data, s.lo, s.hi, static_cast<const ConstantNode&>(*step.node).color);
            else
                stripes(step, s);
            return s;
        }
        case PlanStep::Op::Mono: {
            Span s = eval(step.first, lo, hi);
            if (!s.empty())
                monoPixels(s.data + 4 * s.lo, s.hi - s.lo);
            return s;
        }
        case PlanStep::Op::Vignette: {
            Span s = eval(step.first, lo, hi);
            if (!s.empty())
                vignette(step, s);
            return s;
        }
        case PlanStep::Op::Blend:
            return step.blend == BlendKind::SourceAtop ? sourceAtop(step, lo, hi)
                                                       : blend(step, lo, hi);
    }
    return {};
}

Span SpanEvaluator::sourceAtop(const PlanStep& step, int lo, int hi) {
    // Nothing shows outside the background.
    const Support b = support(step.second);
    lo = std::max(lo, b.lo);
    hi = std::min(hi, b.hi);
    if (hi <= lo)
        return {};
    // Support is enough to decide this, before any pixel of the background is computed.
    const bool hides = support(step.first).opaque && b.opaque;
    Span fg = eval(step.first, lo, hi);
    if (fg.empty())
        return eval(step.second, lo, hi);
    // A Span is one interval, so a foreground with background showing on both sides needs the
    // background evaluated over the full range. In [0, 256), a foreground of [50, 100) takes this
    // path, but [100, 256) does not.
    if (!hides || (fg.lo > lo && fg.hi < hi)) {
        Span bg = eval(step.second, lo, hi);
        if (bg.empty())
            return {};
        int ol = std::max(fg.lo, bg.lo), oh = std::min(fg.hi, bg.hi);
        if (ol < oh) {
            // Where both are opaque the blend would give the foreground itself, so a copy is
            // enough.
            if (hides)
                std::memcpy(bg.data + 4 * ol, fg.data + 4 * ol, sizeof(float) * 4 * (oh - ol));
            else
                blendPixels(BlendKind::SourceAtop, fg.data + 4 * ol, bg.data + 4 * ol, oh - ol);
        }
        return bg;
    }
    // An opaque foreground over an opaque background hides it: the background is needed only
    // beside the foreground (on one side here).
    int restLo = fg.lo > lo ? lo : fg.hi;
    // For a range of [0, 256), a foreground of [100, 256) leaves [0, 100) to fill, and one of [0,
    // 100) leaves [100, 256).
    int restHi = fg.lo > lo ? fg.lo : hi;
    if (restHi <= restLo)
        return {fg.data, std::max(fg.lo, lo), std::min(fg.hi, hi)};
    Span bg = eval(step.second, restLo, restHi);
    if (bg.empty())
        return fg;
    // Both are opaque over their exact supports, so the two spans abut.
    std::memcpy(fg.data + 4 * bg.lo, bg.data + 4 * bg.lo, sizeof(float) * 4 * (bg.hi - bg.lo));
    return {fg.data, std::min(fg.lo, bg.lo), std::max(fg.hi, bg.hi)};
}

// The result is built in the background's buffer. Minimum keeps only the overlap; the other kinds
// keep the union.
Span SpanEvaluator::blend(const PlanStep& step, int lo, int hi) {
    const BlendKind kind = step.blend;
    Span fg = eval(step.first, lo, hi);
    Span bg = eval(step.second, lo, hi);
    if (fg.empty())
        return kind == BlendKind::Minimum ? Span{} : bg;
    if (bg.empty())
        return kind == BlendKind::Minimum ? Span{} : fg;
    const int ol = std::max(fg.lo, bg.lo), oh = std::min(fg.hi, bg.hi);
    if (ol < oh)
        blendPixels(kind, fg.data + 4 * ol, bg.data + 4 * ol, oh - ol);
    if (kind == BlendKind::Minimum)
        return ol < oh ? Span{bg.data, ol, oh} : Span{};
    // Outside the background, these blends give the foreground; between disjoint spans, nothing.
    const int L = std::min(fg.lo, bg.lo), H = std::max(fg.hi, bg.hi);
    // Outside its own span the background's buffer holds stale data, so each pixel there must be
    // written. With foreground [0, 10) and background [20, 30), the first call copies columns 0 to
    // 9 and clears 10 to 19; the second has nothing to do.
    auto outsideBackground = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            float* o = bg.data + 4 * i;
            if (i >= fg.lo && i < fg.hi)
                std::memcpy(o, fg.data + 4 * i, 4 * sizeof(float));
            else
                std::memset(o, 0, 4 * sizeof(float));
        }
    };
    outsideBackground(L, bg.lo);
    outsideBackground(bg.hi, H);
    return {bg.data, L, H};
}

void SpanEvaluator::stripes(const PlanStep& step, Span s) const {
    const double py = py_;
    const int x0 = x0_;
    const auto& node = static_cast<const StripesNode&>(*step.node);
    // Half the width of the transition in units of tri. Sharpness 0.5 gives 0.25, so the mix runs
    // from 0 to 1 as tri goes from 0.25 to 0.75.
    const double edge = 0.5 * (1 - node.sharpness);
    auto colorAt = [&](double u, float* o) {
        double g = (u - node.centerX) / node.width;
        double m;
        if (edge <= 0) {
            // fmod keeps the sign, so an odd stripe left of the centre gives -1. Comparing with 0
            // handles both sides alike.
            m = std::fmod(std::floor(g), 2.0) == 0 ? 0 : 1;
        } else {
            // tri: 0 at the middle of a colour0 stripe, 1 at the middle of a colour1 stripe.
            double h = (g + 0.5) / 2;
            // At a stripe boundary, g = 1, h is 0.75 and tri is 0.5, which mixes both colours
            // equally at any sharpness below 1.
            double tri = std::abs(2 * (h - std::floor(h)) - 1);
            double t = std::clamp((tri - (0.5 - edge)) / (2 * edge), 0.0, 1.0);
            m = t * t * (3 - 2 * t);
        }
        float mf = static_cast<float>(m);
        o[0] = node.color0.r + (node.color1.r - node.color0.r) * mf;
        o[1] = node.color0.g + (node.color1.g - node.color0.g) * mf;
        o[2] = node.color0.b + (node.color1.b - node.color0.b) * mf;
        o[3] = node.color0.a + (node.color1.a - node.color0.a) * mf;
    };
    const AffineTransform& m = step.map;
    // Stripes turned a quarter run along the rows; the turn leaves a ~1e-16 slope, far below
    // anything a pixel can show: one colour for the whole span.
    if (std::abs(m.a) * (s.hi - s.lo) <= 1e-9 * node.width) {
        float c[4];
        colorAt(m.a * (x0 + 0.5 * (s.lo + s.hi)) + m.c * py + m.tx, c);
        fill(s.data, s.lo, s.hi, {c[0], c[1], c[2], c[3]});
        return;
    }
    for (int i = s.lo; i < s.hi; ++i)
        colorAt(m.a * (x0 + i + 0.5) + m.c * py + m.tx, s.data + 4 * i);
}

void SpanEvaluator::vignette(const PlanStep& step, Span s) const {
    const auto& node = static_cast<const VignetteNode&>(*step.node);
    const AffineTransform& m = step.map;
    VignetteRow row;
    row.a = m.a;
    row.b = m.b;
    row.c = m.c;
    row.d = m.d;
    row.tx = m.tx;
    row.ty = m.ty;
    row.centerX = node.center.x;
    row.centerY = node.center.y;
    row.falloff = node.falloff;
    row.intensity = node.intensity;
    row.power = node.power;
    row.py = py_;
    vignettePixels(row, x0_ + s.lo, s.hi - s.lo, s.data + 4 * s.lo);
}

}  // namespace vantro::imaging
