#pragma once

#include <cmath>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Imaging/PixelBuffer.h"

namespace vantro::artwork {

// A colour with straight alpha, 0...1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    static Rgba rgb255(int r, int g, int b, float a = 1) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a};
    }
};

Rgba mix(const Rgba& a, const Rgba& b, float t);

// How a shape's colour meets what is already drawn.
enum class Paint { over, add, multiply };

// A float RGBA drawing surface (premultiplied), top row first, y down, pixel centres at
// (i + 0.5, j + 0.5). Shapes are antialiased by their coverage; only their bounding boxes are
// visited, so hundreds of small shapes per frame stay cheap.
class Canvas {
  public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    void fill(const Rgba& c);
    // Top-to-bottom gradient through (position 0...1, colour) stops in increasing order.
    void verticalGradient(const std::vector<std::pair<float, Rgba>>& stops);
    // One pixel with coverage 0...1.
    void paint(int x, int y, const Rgba& c, float coverage, Paint mode);

    // A disc with a soft edge `feather` pixels wide.
    void disc(double cx, double cy, double radius, const Rgba& c, double feather, Paint mode);
    // A gaussian glow of standard deviation sigma, drawn out to 3 sigma.
    void glow(double cx, double cy, double sigma, const Rgba& c, Paint mode);
    // A ring of the given radius and thickness with soft edges.
    void ring(double cx, double cy, double radius, double thickness, const Rgba& c, double feather,
              Paint mode);
    // A bokeh disc: a flat body brighter towards its rim.
    void bokeh(double cx, double cy, double radius, const Rgba& c, double feather, Paint mode);
    // A rounded rectangle (x0, y0)–(x1, y1).
    void roundedRect(double x0, double y0, double x1, double y1, double radius, const Rgba& c,
                     double feather, Paint mode);
    // A convex polygon (points in order).
    void polygon(const std::vector<std::pair<double, double>>& points, const Rgba& c, Paint mode);
    // Everything below the curve y = top(x), antialiased vertically.
    template <typename F>
    void fillBelow(F top, const Rgba& c) {
        for (int x = 0; x < width_; ++x) {
            double t = top(x + 0.5);
            int y0 = std::max(0, static_cast<int>(t));
            for (int y = y0; y < height_; ++y) {
                double cover = std::min(1.0, std::max(0.0, y + 1 - t));
                paint(x, y, c, static_cast<float>(cover), Paint::over);
            }
        }
    }
    // A straight-alpha bitmap laid over at (x, y), tinted (multiplied) by `tint`.
    void stamp(const PixelBuffer& pixels, int x, int y, const Rgba& tint = {1, 1, 1, 1});

    std::shared_ptr<PixelBuffer> toPixels() const;
    // Opaque RGBA bytes (alpha forced to 255) into `out`, for the encoder.
    void toOpaqueBytes(std::vector<uint8_t>& out) const;

    std::vector<float>& data() { return data_; }
    const std::vector<float>& data() const { return data_; }

  private:
    // Calls visit(x, y, dx, dy) for every pixel whose centre lies within `reach` of (cx, cy) on
    // both axes, (dx, dy) being that centre's offset from (cx, cy).
    template <class Visit>
    void forEachPixelAround(double cx, double cy, double reach, Visit&& visit) {
        int x0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
        int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(cx + reach)));
        int y0 = std::max(0, static_cast<int>(std::floor(cy - reach)));
        int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(cy + reach)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                visit(x, y, x + 0.5 - cx, y + 0.5 - cy);
        }
    }
    float* at(int x, int y) { return data_.data() + (static_cast<size_t>(y) * width_ + x) * 4; }

    int width_;
    int height_;
    std::vector<float> data_;
};

}  // namespace vantro::artwork
