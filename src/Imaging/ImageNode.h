#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Imaging/Geometry.h"
#include "Imaging/PixelBuffer.h"
#include "Imaging/PlanarPicture.h"

namespace vantro::imaging {

// The recipe behind an Image: an immutable node graph. Nodes are built by Image and the filters
// and read only by the renderer's planner; a node's extent is never empty.
enum class NodeKind { Pixels, Constant, Crop, Transform, Blend, Mono, Vignette, Stripes };

// How two layers combine (formulas in BlendKernels.cpp).
enum class BlendKind { Screen, Multiply, Lighten, Darken, SourceAtop, Minimum, Maximum };

// Premultiplied RGBA in the working space (gamma-encoded values, 0...1).
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Node {
    Node(NodeKind k, Rect e) : kind(k), extent(e) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const NodeKind kind;
    const Rect extent;
};

using NodePtr = std::shared_ptr<const Node>;

// A validated bitmap, extent (0, 0, width, height): RGBA, or a decoded Y'CbCr picture that
// renders into the encoder's planes directly where it can and is converted to RGBA (once, on
// first need) where the recipe needs colours.
struct PixelsNode : Node {
    explicit PixelsNode(std::shared_ptr<const PixelBuffer> p)
        : Node(NodeKind::Pixels, Rect::make(0, 0, p->width, p->height)),
          opacity_(p->opaque ? 1 : -1),
          pixels_(std::move(p)) {}
    explicit PixelsNode(std::shared_ptr<const PlanarPicture> p)
        : Node(NodeKind::Pixels, Rect::make(0, 0, p->width, p->height)),
          planar(std::move(p)),
          opacity_(1) {}
    // Set for a decoded picture.
    const std::shared_ptr<const PlanarPicture> planar;

    // The RGBA bitmap; for a planar picture converted on the first call and kept with the node.
    const std::shared_ptr<const PixelBuffer>& pixels() const;
    // Whether every alpha is 255; scanned once, on the first render that can use it.
    bool isOpaque() const;
    // Per row of the bitmap, 1 where every alpha is 0; empty when no row is. Scanned once.
    const std::vector<uint8_t>& clearRows() const;

  private:
    mutable std::atomic<int> opacity_;  // −1 unknown, 0 no, 1 yes
    mutable std::once_flag converted_;
    mutable std::shared_ptr<const PixelBuffer> pixels_;
    mutable std::once_flag clearScanned_;
    mutable std::vector<uint8_t> clearRows_;
};

struct ConstantNode : Node {
    explicit ConstantNode(Rgba c) : Node(NodeKind::Constant, Rect::infinite()), color(c) {}
    const Rgba color;
};

// Transparent outside `rect` (which is the extent: the input's extent ∩ the crop).
struct CropNode : Node {
    CropNode(NodePtr in, Rect r) : Node(NodeKind::Crop, r), input(std::move(in)) {}
    const NodePtr input;
};

struct TransformNode : Node {
    TransformNode(NodePtr in, Rect e, AffineTransform t, AffineTransform inv)
        : Node(NodeKind::Transform, e), input(std::move(in)), transform(t), inverse(inv) {}
    const NodePtr input;
    const AffineTransform transform;
    const AffineTransform inverse;
};

// Either input may be null (an empty image: transparent everywhere).
struct BlendNode : Node {
    BlendNode(BlendKind k, NodePtr fg, NodePtr bg, Rect e)
        : Node(NodeKind::Blend, e),
          blend(k),
          foreground(std::move(fg)),
          background(std::move(bg)) {}
    const BlendKind blend;
    const NodePtr foreground;
    const NodePtr background;
};

struct MonoNode : Node {
    explicit MonoNode(NodePtr in) : Node(NodeKind::Mono, in->extent), input(std::move(in)) {}
    const NodePtr input;
};

// Darkens towards the edges of the input's (finite) extent; see VignetteFilter.cpp.
struct VignetteNode : Node {
    VignetteNode(NodePtr in, Point c, double k, double p, double i)
        : Node(NodeKind::Vignette, in->extent),
          input(std::move(in)),
          center(c),
          falloff(k),
          power(p),
          intensity(i) {}
    const NodePtr input;
    const Point center;
    const double falloff;  // 1 / half-diagonal²: distance² → n²
    const double power;    // of n²: √radius, see VignetteFilter.h
    const double intensity;
};

// Endless vertical stripes; see StripesGeneratorFilter.cpp.
struct StripesNode : Node {
    StripesNode(Rgba c0, Rgba c1, double cx, double w, double s)
        : Node(NodeKind::Stripes, Rect::infinite()),
          color0(c0),
          color1(c1),
          centerX(cx),
          width(w),
          sharpness(s) {}
    const Rgba color0, color1;
    const double centerX, width, sharpness;
};

}  // namespace vantro::imaging
