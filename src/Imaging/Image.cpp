/*
 * Builds and reshapes the node graph behind an image without computing any pixels. The factories
 * validate their source and wrap it in a node; cropping and transforming then add a node that
 * shares its input, or simplify the graph where they can. Input that cannot be used gives the
 * empty image, which is a null node, while the two PNG loaders report failure as nullopt.
 */
#include "Imaging/Image.h"

#include <algorithm>
#include <cmath>

#include "Core/Resources.h"
#include "Imaging/ImageNode.h"
#include "Imaging/Png.h"

namespace vantro {

using imaging::NodeKind;

namespace {

// Bitmaps beyond this are refused rather than wrapped.
constexpr int64_t kMaxPixels = int64_t{1} << 28;

// The pixel limit must be tested first: it holds width to 2^28, so that width * 4 still fits an
// int in the stride test.
bool isUsable(const PixelBuffer& p) {
    if (p.width <= 0 || p.height <= 0 || int64_t{p.width} * p.height > kMaxPixels)
        return false;
    if (p.stride < p.width * 4)
        return false;
    // The last row needs no padding: 3 × 2 pixels with a stride of 16 need 16 + 12 = 28 bytes, not
    // 32.
    size_t needed =
        static_cast<size_t>(p.stride) * (p.height - 1) + static_cast<size_t>(p.width) * 4;
    return p.data.size() >= needed;
}

// NaN compares false with both bounds and would pass through clamp, so it is turned into 0 first.
float unit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Returns false when there is no usable inverse. For x' = 2x + 10, y' = 2y the determinant is 4,
// giving a = 2 / 4 = 0.5 and tx = -2 * 10 / 4 = -5.
bool inverse(const AffineTransform& t, AffineTransform& out) {
    double det = t.determinant();
    if (!std::isfinite(det) || det == 0)
        return false;
    out = {t.d / det,
           -t.b / det,
           -t.c / det,
           t.a / det,
           (t.c * t.ty - t.d * t.tx) / det,
           (t.b * t.tx - t.a * t.ty) / det};
    // A tiny determinant can pass the test above and still overflow the divisions. Here out has
    // already been written, so callers must heed the result.
    return out.isFinite();
}

}  // namespace

Image::Image() = default;

// Dropping a node with an empty extent lets isEmpty() test just the pointer, and keeps empty
// extents out of the graph.
Image::Image(std::shared_ptr<const imaging::Node> node) : node_(std::move(node)) {
    if (node_ && node_->extent.isEmpty())
        node_.reset();
}

Image Image::fromPixels(std::shared_ptr<const PixelBuffer> pixels) {
    if (!pixels || !isUsable(*pixels))
        return Image();
    return Image(std::make_shared<imaging::PixelsNode>(std::move(pixels)));
}

Image Image::fromPlanar(std::shared_ptr<const PlanarPicture> p) {
    if (!p || p->width <= 0 || p->height <= 0 || int64_t{p->width} * p->height > kMaxPixels)
        return Image();
    // Strides are checked per plane: luma rows must span the full width, chroma rows the chroma
    // width.
    for (int i = 0; i < 3; ++i)
        if (!p->planes[i] || p->strides[i] < (i == 0 ? p->width : p->chromaWidth()))
            return Image();
    return Image(std::make_shared<imaging::PixelsNode>(std::move(p)));
}

std::optional<Image> Image::fromResource(const std::string& name) {
    auto path = resourcePath(name, "png");
    if (!path)
        return std::nullopt;
    return fromPNGFile(*path);
}

std::optional<Image> Image::fromPNGFile(const std::string& path) {
    auto pixels = readPNG(path);
    if (!pixels)
        return std::nullopt;
    Image image = fromPixels(std::move(pixels));
    // fromPixels() answers an unusable bitmap with an empty image; that becomes nullopt here, like
    // a failed read.
    if (image.isEmpty())
        return std::nullopt;
    return image;
}

Image Image::constantColor(float r, float g, float b, float a) {
    float alpha = unit(a);
    // Clamped before premultiplying, so no colour exceeds alpha: red 3 with alpha 0.5 is stored as
    // 0.5.
    imaging::Rgba c{unit(r) * alpha, unit(g) * alpha, unit(b) * alpha, alpha};
    return Image(std::make_shared<imaging::ConstantNode>(c));
}

Rect Image::extent() const {
    return node_ ? node_->extent : Rect{};
}

bool Image::isEmpty() const {
    return !node_;
}

Image Image::cropped(const Rect& rect) const {
    if (!node_)
        return Image();
    Rect r = node_->extent.intersection(rect);
    if (r.isEmpty())
        return Image();
    if (r == node_->extent)
        return *this;
    // A crop of a crop keeps one node: r already lies inside the inner crop.
    const imaging::NodePtr& input =
        node_->kind == NodeKind::Crop ? static_cast<const imaging::CropNode&>(*node_).input : node_;
    return Image(std::make_shared<imaging::CropNode>(input, r));
}

Image Image::transformed(const AffineTransform& t) const {
    if (!node_)
        return Image();
    AffineTransform inv;
    // A map that flattens the image, such as a scale by 0, has no inverse and gives the empty
    // image.
    if (!t.isFinite() || !inverse(t, inv))
        return Image();
    if (t.isIdentity())
        return *this;
    // Consecutive transforms fold into one, so chains never grow.
    imaging::NodePtr input = node_;
    AffineTransform total = t;
    if (node_->kind == NodeKind::Transform) {
        const auto& inner = static_cast<const imaging::TransformNode&>(*node_);
        input = inner.input;
        // The inner transform was applied first, so it goes on the left; inv must then be computed
        // again for the total.
        total = inner.transform.concatenating(t);
        if (total.isIdentity())
            return Image(input);
        if (!total.isFinite() || !inverse(total, inv))
            return Image();
    }
    // Taken from the innermost input, since boxes of boxes grow: a square of side 10 turned twice
    // by 45° keeps a box of about 10, where boxing each step would give 20.
    Rect extent = total.applyToRect(input->extent);
    if (extent.isEmpty())
        return Image();
    return Image(std::make_shared<imaging::TransformNode>(input, extent, total, inv));
}

Image Image::oriented(int orientation) const {
    if (orientation != 2 || !node_ || node_->extent.isInfinite())
        return *this;
    const Rect& e = node_->extent;
    // Mirrors about the centre of the extent: with x = 10 and width 30 the offset is 50, so 10
    // maps to 40 and 40 to 10.
    return transformed({-1, 0, 0, 1, 2 * e.x + e.width, 0});
}

}  // namespace vantro
