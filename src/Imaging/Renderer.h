#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Imaging/Geometry.h"
#include "Imaging/Image.h"
#include "Imaging/PixelBuffer.h"

namespace vantro {

// Renders image recipes into bitmaps, in parallel row bands. One renderer may be used from
// several threads at once.
//
// Working space: premultiplied RGBA floats of the gamma-encoded (sRGB) values the decoders and
// PNG files give; blends and filters work on those values directly, and conversion happens only
// where bitmaps are read and written. Output pixel (i, j) covers [i, i+1) × [j, j+1) of the
// output grid and is sampled at its centre; rows are written top first. Transforms and crops are
// folded into the sampling of each bitmap, so a recipe is evaluated in one fused pass per row
// span without intermediate frames; bitmaps are sampled bilinearly between texel centres,
// clamped at their border, and are transparent outside their extent (an integer offset copies
// texels exactly). Bytes do not depend on the thread count.
class Renderer {
  public:
    // threads 0: as many as the hardware has.
    explicit Renderer(int threads = 0);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Renders the image's part inside `rect` into a width×height bitmap (the rect is scaled to it
    // when sizes differ). Output: 8-bit RGBA, straight alpha, top row first. An empty or infinite
    // rect, or a non-positive size, gives an empty buffer.
    std::shared_ptr<PixelBuffer> render(const Image& image, const Rect& rect, int width,
                                        int height) const;
    // The same into caller memory (stride in bytes); false when refused.
    bool render(const Image& image, const Rect& rect, int width, int height, uint8_t* out,
                int stride) const;
    // The same as Y'CbCr 4:2:0 planes (BT.709, limited range, as the export's encoder tags its
    // pictures), converted inside the band loop so no RGBA frame is kept. Chroma planes are
    // (width + 1) / 2 × (height + 1) / 2; strides in bytes. False when refused.
    bool renderYUV420(const Image& image, const Rect& rect, int width, int height, uint8_t* y,
                      int strideY, uint8_t* u, int strideU, uint8_t* v, int strideV) const;
    // When renderYUV420 would resample the planes of one planar picture straight into the
    // output (a recipe of crops and transforms over it, covering the output, axis-aligned): that
    // picture, and the mapping from output pixel centres into it. Two renders with the same
    // picture and mapping give the same bytes.
    static const PlanarPicture* directPlanarSource(const Image& image, const Rect& rect, int width,
                                                   int height, AffineTransform* map);
    // Float output for tests: premultiplied RGBA in the working space, top row first.
    std::vector<float> renderFloat(const Image& image, const Rect& rect, int width,
                                   int height) const;

    int threads() const;

    // A process-wide renderer for frames (preview, export, effects' materialisations).
    static Renderer& shared();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantro
