#include "Imaging/RenderPlan.h"

#include <cmath>

#include "Imaging/PlanarResampler.h"

namespace vantro::imaging {

namespace {

// Recipes from the effects have a few dozen steps; these bounds stop graphs built by loops
// from exploding when shared nodes are expanded into a tree.
constexpr size_t kMaxSteps = 1024;
// Column tables beyond this many entries in one plan are skipped (sampling stays correct).
constexpr int64_t kMaxTableEntries = int64_t{1} << 22;
// build counts the root as depth 0 and tests with >, so a chain of 257 nested nodes still compiles
// and one of 258 does not.
constexpr int kMaxDepth = 256;

// A clear operand lets build drop the blend step and pass the other operand through. Minimum is
// the exception: nothing is lower than a premultiplied zero, so the result is clear too.
bool keepsOtherWhenForegroundIsClear(BlendKind k) {
    return k != BlendKind::Minimum;
}
// SourceAtop joins Minimum here because it shows the foreground only where the background has
// coverage, and a clear background has none.
bool keepsOtherWhenBackgroundIsClear(BlendKind k) {
    return k != BlendKind::Minimum && k != BlendKind::SourceAtop;
}

}  // namespace

std::optional<RenderPlan> RenderPlan::compile(const NodePtr& root,
                                              const AffineTransform& outputToImage, int outputWidth,
                                              int outputHeight, bool planarRoot) {
    RenderPlan plan;
    plan.outputWidth_ = outputWidth;
    plan.keepAlive_ = root;
    if (root)
        plan.root_ = plan.build(*root, outputToImage, {}, false, 0);
    if (plan.overflow_)
        return std::nullopt;
    if (planarRoot && plan.root_ >= 0) {
        const PlanStep& step = plan.steps_[plan.root_];
        if (step.op == PlanStep::Op::Raster && step.source && step.source->planar &&
            planarResampling(*step.source->planar, step.map) &&
            plan.coversOutput(step, outputWidth, outputHeight))
            plan.planarRoot_ = step.source->planar.get();
        else
            plan.planarMono_ = plan.findPlanarMono(outputWidth, outputHeight);
    }
    if (!plan.planarRoot_ && !plan.planarMono_)
        for (PlanStep& step : plan.steps_)
            if (step.op == PlanStep::Op::Raster && !step.pixels)
                plan.resolvePixels(step);
    return plan;
}

// Follows crops and transforms down to a single leaf, composing the mapping as build does. The
// returned picture belongs to the node graph, so the caller must keep `root` alive; `map` is
// written only on success.
const PlanarPicture* RenderPlan::directPlanar(const NodePtr& root,
                                              const AffineTransform& outputToImage, int outputWidth,
                                              int outputHeight, AffineTransform* map) {
    PlanStep step;
    step.map = outputToImage;
    const Node* node = root.get();
    for (int depth = 0; node && depth <= kMaxDepth; ++depth) {
        if (node->kind == NodeKind::Crop) {
            // The crop keeps a copy of the mapping as it stands here, since its extent is in the
            // coordinates above any transform met further down.
            step.regions.push_back({node->extent, step.map});
            node = static_cast<const CropNode&>(*node).input.get();
        } else if (node->kind == NodeKind::Transform) {
            const auto& t = static_cast<const TransformNode&>(*node);
            // The mapping so far applies first, then the inverse. With a scale of 2 followed by an
            // offset of -10, output x = 20 goes to 40 and then to 30.
            step.map = step.map.concatenating(t.inverse);
            node = t.input.get();
        } else {
            break;
        }
    }
    if (!node || node->kind != NodeKind::Pixels)
        return nullptr;
    const auto& pixels = static_cast<const PixelsNode&>(*node);
    step.regions.push_back({node->extent, step.map});
    // An empty plan serves only to call coversOutput, which reads none of its members.
    RenderPlan probe;
    if (!pixels.planar || !planarResampling(*pixels.planar, step.map) ||
        !probe.coversOutput(step, outputWidth, outputHeight))
        return nullptr;
    if (map)
        *map = step.map;
    return pixels.planar.get();
}

// Every output pixel centre lies inside the step's regions (axis-aligned or quarter-turned
// mappings only, under which the corners bound the rest).
bool RenderPlan::coversOutput(const PlanStep& step, int width, int height) const {
    // compile's default outputHeight of 0 ends here, so a caller that leaves it out never gets a
    // planar root.
    if (width <= 0 || height <= 0)
        return false;
    for (const Region& r : step.regions) {
        const AffineTransform& m = r.map;
        if (!((m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0)))
            return false;
        // The outermost pixel centres are tested, not the output's edges: a width of 4 gives 0.5
        // and 3.5. Under the identity, a region from x = 0 of width 4 passes, while one starting
        // at x = 1 fails at 0.5.
        for (double px : {0.5, width - 0.5})
            for (double py : {0.5, height - 0.5}) {
                double u = m.a * px + m.c * py + m.tx, v = m.b * px + m.d * py + m.ty;
                // Regions include their lower edges and exclude their upper ones. The negated form
                // also rejects NaN coordinates, for which every comparison is false.
                if (!(u >= r.rect.x && u < r.rect.x + r.rect.width && v >= r.rect.y &&
                      v < r.rect.y + r.rect.height))
                    return false;
            }
    }
    return true;
}

// Mono over a planar picture, with at most one vignette above or below it. A vignette below the
// mono must not brighten (each colour would be clipped at alpha before the mono), and both
// mappings must be axis-aligned: the vignette's factors are then a column term plus a row term.
std::optional<PlanarMono> RenderPlan::findPlanarMono(int width, int height) const {
    PlanarMono recipe;
    bool mono = false;
    int i = root_;
    while (i >= 0 &&
           (steps_[i].op == PlanStep::Op::Mono || steps_[i].op == PlanStep::Op::Vignette)) {
        const PlanStep& step = steps_[i];
        if (step.op == PlanStep::Op::Mono) {
            mono = true;
        } else {
            const auto& node = static_cast<const VignetteNode&>(*step.node);
            if (recipe.vignette || (mono && node.intensity < 0) || step.map.b != 0 ||
                step.map.c != 0)
                return std::nullopt;
            recipe.vignette = &node;
            recipe.vignetteMap = step.map;
        }
        i = step.first;
    }
    if (!mono || i < 0)
        return std::nullopt;
    const PlanStep& raster = steps_[i];
    const AffineTransform& m = raster.map;
    // The shrinks the fixed-point sampler takes; beyond them bilinear sampling is no good anyway.
    if (raster.op != PlanStep::Op::Raster || !raster.source || !raster.source->planar || m.b != 0 ||
        m.c != 0 || !(std::abs(m.a) <= 4) || !(std::abs(m.d) <= 4) ||
        !coversOutput(raster, width, height))
        return std::nullopt;
    recipe.picture = raster.source->planar.get();
    recipe.map = m;
    return recipe;
}

// Planar pictures the recipe samples through colours become RGBA here, once the whole recipe is
// known. They are opaque, so the fixed-point sampler takes them wherever the mapping allows.
void RenderPlan::resolvePixels(PlanStep& s) {
    s.pixels = s.source->pixels().get();
    // The budget is charged only for axis-aligned mappings, and a refused table still counts, so
    // once it is exceeded later leaves get no table either. At 8192 output columns, 512 tables
    // fit.
    if (s.map.b == 0 && s.map.c == 0 && (tableEntries_ += outputWidth_) <= kMaxTableEntries)
        s.columns = std::make_shared<ColumnTable>(makeColumnTable(*s.pixels, s.map, outputWidth_));
    // The fixed-point samplers take the table by reference, so a raster without one has to use
    // float sampling.
    s.fixedPoint = s.columns && fixedPointSampling(*s.pixels, s.map);
}

int RenderPlan::build(const Node& node, const AffineTransform& map,
                      const std::vector<Region>& regions, bool wantOpacity, int depth) {
    if (overflow_ || depth > kMaxDepth || steps_.size() >= kMaxSteps) {
        overflow_ = true;
        return -1;
    }
    auto add = [&](PlanStep step) {
        step.map = map;
        steps_.push_back(std::move(step));
        return static_cast<int>(steps_.size() - 1);
    };
    switch (node.kind) {
        case NodeKind::Pixels: {
            PlanStep s;
            s.op = PlanStep::Op::Raster;
            const auto& pixelsNode = static_cast<const PixelsNode&>(node);
            s.source = &pixelsNode;
            s.regions = regions;
            s.regions.push_back({node.extent, map});
            if (pixelsNode.planar) {
                // Decided once the whole recipe is known (see compile).
                s.opaque = true;
                return add(std::move(s));
            }
            s.pixels = pixelsNode.pixels().get();
            s.opaque = s.pixels->opaque || (wantOpacity && pixelsNode.isOpaque());
            // An overlay with transparent bands (an arc, a logo) is skipped on their rows.
            if (!s.opaque && map.b == 0 && !pixelsNode.clearRows().empty())
                s.clearRows = &pixelsNode.clearRows();
            if (map.b == 0 && map.c == 0 && (tableEntries_ += outputWidth_) <= kMaxTableEntries)
                s.columns =
                    std::make_shared<ColumnTable>(makeColumnTable(*s.pixels, map, outputWidth_));
            // Decided for the whole render, so that every part of it samples one way.
            // A bitmap that is the whole recipe needs no scan: its rows check their own texels.
            s.fixedPoint = s.columns && fixedPointSampling(*s.pixels, map) &&
                           (s.pixels->opaque || !insideComposite_ || pixelsNode.isOpaque());
            return add(std::move(s));
        }
        case NodeKind::Constant:
        case NodeKind::Stripes: {
            PlanStep s;
            s.op = node.kind == NodeKind::Constant ? PlanStep::Op::Constant : PlanStep::Op::Stripes;
            s.node = &node;
            s.regions = regions;
            if (node.kind == NodeKind::Constant) {
                s.opaque = static_cast<const ConstantNode&>(node).color.a >= 1;
            } else {
                const auto& stripes = static_cast<const StripesNode&>(node);
                s.opaque = stripes.color0.a >= 1 && stripes.color1.a >= 1;
            }
            return add(std::move(s));
        }
        case NodeKind::Crop: {
            std::vector<Region> inner = regions;
            inner.push_back({node.extent, map});
            return build(*static_cast<const CropNode&>(node).input, map, inner, wantOpacity,
                         depth + 1);
        }
        case NodeKind::Transform: {
            const auto& t = static_cast<const TransformNode&>(node);
            return build(*t.input, map.concatenating(t.inverse), regions, wantOpacity, depth + 1);
        }
        case NodeKind::Blend: {
            const auto& b = static_cast<const BlendNode&>(node);
            insideComposite_ = true;
            bool want = wantOpacity || b.blend == BlendKind::SourceAtop;
            int fg = b.foreground ? build(*b.foreground, map, regions, want, depth + 1) : -1;
            int bg = b.background ? build(*b.background, map, regions, want, depth + 1) : -1;
            if (fg < 0 && bg < 0)
                return -1;
            if (fg < 0)
                return keepsOtherWhenForegroundIsClear(b.blend) ? bg : -1;
            if (bg < 0)
                return keepsOtherWhenBackgroundIsClear(b.blend) ? fg : -1;
            PlanStep s;
            s.op = PlanStep::Op::Blend;
            s.blend = b.blend;
            s.first = fg;
            s.second = bg;
            return add(std::move(s));
        }
        case NodeKind::Mono:
        case NodeKind::Vignette: {
            const NodePtr& input = node.kind == NodeKind::Mono
                                       ? static_cast<const MonoNode&>(node).input
                                       : static_cast<const VignetteNode&>(node).input;
            insideComposite_ = true;
            int in = build(*input, map, regions, wantOpacity, depth + 1);
            if (in < 0)
                return -1;
            PlanStep s;
            s.op = node.kind == NodeKind::Mono ? PlanStep::Op::Mono : PlanStep::Op::Vignette;
            s.first = in;
            s.node = &node;
            return add(std::move(s));
        }
    }
    return -1;
}

}  // namespace vantro::imaging
