#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Imaging/Geometry.h"
#include "Imaging/ImageNode.h"
#include "Imaging/PlanarMono.h"
#include "Imaging/RasterSampler.h"

namespace vantro::imaging {

// A point p of the output (pixel-centre coordinates) is inside when map(p) lies in rect.
struct Region {
    Rect rect;
    AffineTransform map;
};

// One step of a compiled recipe. Transforms and crops are gone: every transform has been pushed
// down into the mappings of the steps below it and every crop into the regions of the leaves,
// because all operations other than sampling a bitmap are pointwise.
struct PlanStep {
    enum class Op { Raster, Constant, Stripes, Blend, Mono, Vignette };
    Op op = Op::Constant;
    int first = -1;   // blend: foreground; mono, vignette: input
    int second = -1;  // blend: background
    BlendKind blend = BlendKind::Screen;
    AffineTransform map;          // output pixel centre → this step's own coordinates
    std::vector<Region> regions;  // leaves: transparent outside any of them
    const PixelBuffer* pixels = nullptr;
    const PixelsNode* source = nullptr;  // rasters: the node the pixels come from
    bool opaque = false;  // leaves: alpha is 1 wherever the step is inside its regions
    // Rasters whose rows do not depend on x: per bitmap row, 1 where it is wholly transparent.
    const std::vector<uint8_t>* clearRows = nullptr;
    std::shared_ptr<const ColumnTable> columns;  // rasters whose x does not depend on the row
    bool fixedPoint = false;     // rasters: an opaque bitmap byte renders sample in fixed point
    const Node* node = nullptr;  // parameters of constant, stripes and vignette steps
};

// The recipe of one render, flattened into steps evaluated row span by row span.
class RenderPlan {
  public:
    // outputToImage maps output pixel coordinates (x right, y up from the bottom row) into the
    // image; the output is outputWidth pixels wide. Nothing when the recipe is too large or too
    // deep to evaluate.
    // With `planarRoot`, a recipe that is one planar picture under an axis-aligned mapping
    // covering the whole outputWidth × outputHeight output keeps its planes (see planarRoot());
    // every other planar picture is converted to RGBA for sampling.
    static std::optional<RenderPlan> compile(const NodePtr& root,
                                             const AffineTransform& outputToImage, int outputWidth,
                                             int outputHeight = 0, bool planarRoot = false);

    const std::vector<PlanStep>& steps() const { return steps_; }
    int outputWidth() const { return outputWidth_; }
    int root() const { return root_; }  // -1: transparent everywhere
    // The whole recipe is one bitmap under an axis-aligned mapping with a column table (the
    // zoom): rows can be sampled straight into bytes.
    bool isSingleRaster() const {
        return root_ >= 0 && steps_[root_].op == PlanStep::Op::Raster && steps_[root_].fixedPoint;
    }

    // The planar picture a recipe of crops and transforms over one planar picture renders from
    // directly, and the mapping it samples it under (output pixel centres → picture); null when
    // the render would go through colours. Cheap: nothing is converted or tabulated.
    static const PlanarPicture* directPlanar(const NodePtr& root,
                                             const AffineTransform& outputToImage, int outputWidth,
                                             int outputHeight, AffineTransform* map);

    // The planar picture the whole recipe samples directly, under steps()[root()].map; null
    // when the recipe goes through colours.
    const PlanarPicture* planarRoot() const { return planarRoot_; }
    // With `planarRoot`: a recipe that is gray over one planar picture, which renders into
    // planes from the picture's planes (see PlanarMono.h); its picture is not converted.
    const std::optional<PlanarMono>& planarMono() const { return planarMono_; }

  private:
    bool coversOutput(const PlanStep& step, int width, int height) const;
    std::optional<PlanarMono> findPlanarMono(int width, int height) const;
    void resolvePixels(PlanStep& step);

    // wantOpacity: an enclosing blend can skip hidden layers when it knows which are opaque.
    int build(const Node& node, const AffineTransform& map, const std::vector<Region>& regions,
              bool wantOpacity, int depth);

    NodePtr keepAlive_;
    std::vector<PlanStep> steps_;
    int root_ = -1;
    int outputWidth_ = 0;
    const PlanarPicture* planarRoot_ = nullptr;
    std::optional<PlanarMono> planarMono_;
    int64_t tableEntries_ = 0;
    bool overflow_ = false;
    bool insideComposite_ = false;  // set once a blend, mono or vignette has been met
};

}  // namespace vantro::imaging
