#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Imaging/Geometry.h"
#include "Imaging/PixelBuffer.h"
#include "Imaging/PlanarPicture.h"

namespace vantro {

namespace imaging {
class Node;
}

// An immutable, lazily evaluated image: a shared recipe with an extent that may be infinite.
// Bottom-left origin, y up, pixel units; transparent outside the extent. Cheap to copy.
// Nothing is computed until a Renderer pulls the pixels.
class Image {
  public:
    // The empty image: extent empty, transparent everywhere.
    Image();
    static Image empty() { return Image(); }

    // A bitmap whose top row is the top of the image; its extent is (0, 0, width, height).
    static Image fromPixels(std::shared_ptr<const PixelBuffer> pixels);
    // A decoded Y'CbCr picture, the same way up; its planes are sampled directly where a render
    // allows it (see Renderer::renderYUV420).
    static Image fromPlanar(std::shared_ptr<const PlanarPicture> picture);
    // A resource image by name ("colors4" → colors4.png in the resource folder); nothing when it
    // does not load.
    static std::optional<Image> fromResource(const std::string& name);
    // A PNG file; nothing when it does not load.
    static std::optional<Image> fromPNGFile(const std::string& path);
    // A constant colour (straight RGBA 0...1) over an infinite extent.
    static Image constantColor(float r, float g, float b, float a);

    Rect extent() const;
    bool isEmpty() const;

    Image cropped(const Rect& rect) const;
    Image transformed(const AffineTransform& t) const;
    Image translated(double dx, double dy) const {
        return transformed(AffineTransform::translation(dx, dy));
    }
    Image scaled(double sx, double sy) const { return transformed(AffineTransform::scale(sx, sy)); }
    // EXIF-style orientation; 2 mirrors left-right in place within the extent. Others: unchanged
    // except 1 (identity).
    Image oriented(int orientation) const;

    const std::shared_ptr<const imaging::Node>& node() const { return node_; }
    explicit Image(std::shared_ptr<const imaging::Node> node);

  private:
    std::shared_ptr<const imaging::Node> node_;
};

}  // namespace vantro
