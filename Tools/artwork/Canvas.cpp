/*
 * Rasterises antialiased shapes into a float buffer of premultiplied RGBA and converts the result
 * to bytes. Shapes other than glow and stamp turn each pixel centre's signed distance to the
 * outline into a coverage; all of them end in paint, which clips and blends. fill and
 * verticalGradient overwrite the buffer instead, so they belong before the shapes. Colours arrive
 * with straight alpha and are multiplied by it on the way in; toPixels divides it out again,
 * toOpaqueBytes does not.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace vantro::artwork {

namespace {

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

// Coverage of a signed distance (negative inside) with an edge `feather` wide.
float coverage(double signedDistance, double feather) {
    // The floor of 0.5 avoids a division by zero for hard edges. With a feather of 2, distances of
    // -1, 0 and 1 give coverages of 1, 0.5 and 0: the ramp is centred on the outline.
    double f = std::max(feather, 0.5);
    return clamp01(static_cast<float>(0.5 - signedDistance / f));
}

}  // namespace

Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), data_(static_cast<size_t>(width) * height * 4, 0.0f) {}

void Canvas::fill(const Rgba& c) {
    for (size_t i = 0; i < data_.size(); i += 4) {
        data_[i] = c.r * c.a;
        data_[i + 1] = c.g * c.a;
        data_[i + 2] = c.b * c.a;
        data_[i + 3] = c.a;
    }
}

// Needs at least one stop. A row takes one colour, sampled at its centre: with 4 rows and stops at
// 0 and 0.5, row 1 has p = 0.375 and t = 0.75, while row 2 lies past the last stop and keeps that
// stop's colour.
void Canvas::verticalGradient(const std::vector<std::pair<float, Rgba>>& stops) {
    for (int y = 0; y < height_; ++y) {
        float p = (y + 0.5f) / height_;
        Rgba c = stops.front().second;
        for (size_t i = 1; i < stops.size(); ++i) {
            if (p <= stops[i].first) {
                float span = stops[i].first - stops[i - 1].first;
                // The clamp gives rows above the first stop that stop's colour; two stops at one
                // position would otherwise divide by zero.
                float t = span > 0 ? clamp01((p - stops[i - 1].first) / span) : 1;
                c = mix(stops[i - 1].second, stops[i].second, t);
                break;
            }
            c = stops[i].second;
        }
        for (int x = 0; x < width_; ++x) {
            float* px = at(x, y);
            px[0] = c.r * c.a;
            px[1] = c.g * c.a;
            px[2] = c.b * c.a;
            px[3] = c.a;
        }
    }
}

void Canvas::paint(int x, int y, const Rgba& c, float cover, Paint mode) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || cover <= 0)
        return;
    float* px = at(x, y);
    float a = c.a * cover;
    switch (mode) {
        case Paint::over:
            px[0] = c.r * a + px[0] * (1 - a);
            px[1] = c.g * a + px[1] * (1 - a);
            px[2] = c.b * a + px[2] * (1 - a);
            px[3] = a + px[3] * (1 - a);
            break;
        case Paint::add:
            px[0] = std::min(1.0f, px[0] + c.r * a);
            px[1] = std::min(1.0f, px[1] + c.g * a);
            px[2] = std::min(1.0f, px[2] + c.b * a);
            px[3] = std::min(1.0f, px[3] + a);
            break;
        // Alpha stays as it is. With a = 0.5, a component of 0.5 scales the pixel by 0.75, and
        // white changes nothing.
        case Paint::multiply:
            // Towards colour × what is there, by the coverage.
            px[0] *= 1 - a + c.r * a;
            px[1] *= 1 - a + c.g * a;
            px[2] *= 1 - a + c.b * a;
            break;
    }
}

void Canvas::disc(double cx, double cy, double radius, const Rgba& c, double feather, Paint mode) {
    double reach = radius + feather;
    double reach2 = reach * reach;
    forEachPixelAround(cx, cy, reach, [&](int x, int y, double dx, double dy) {
        double r2 = dx * dx + dy * dy;
        if (r2 <= reach2)
            paint(x, y, c, coverage(std::sqrt(r2) - radius, feather), mode);
    });
}

void Canvas::glow(double cx, double cy, double sigma, const Rgba& c, Paint mode) {
    // sigma must not be zero. At 3 sigma the falloff is exp(-4.5), about 0.011, so the edge of the
    // visited box hardly shows.
    double k = -0.5 / (sigma * sigma);
    forEachPixelAround(cx, cy, 3 * sigma, [&](int x, int y, double dx, double dy) {
        paint(x, y, c, static_cast<float>(std::exp((dx * dx + dy * dy) * k)), mode);
    });
}

void Canvas::ring(double cx, double cy, double radius, double thickness, const Rgba& c,
                  double feather, Paint mode) {
    double reach = radius + thickness / 2 + feather;
    forEachPixelAround(cx, cy, reach, [&](int x, int y, double dx, double dy) {
        // Distance from the ring's centre line less half the thickness: for radius 10 and
        // thickness 4, radii 8 and 12 both give 0, and 10 gives -2.
        double d = std::abs(std::hypot(dx, dy) - radius) - thickness / 2;
        paint(x, y, c, coverage(d, feather), mode);
    });
}

void Canvas::bokeh(double cx, double cy, double radius, const Rgba& c, double feather, Paint mode) {
    double reach = radius + feather;
    double reach2 = reach * reach;
    forEachPixelAround(cx, cy, reach, [&](int x, int y, double dx, double dy) {
        double r2 = dx * dx + dy * dy;
        if (r2 > reach2)
            return;
        double r = std::sqrt(r2);
        // q2 cubed is the sixth power of r / radius, so the body is 0.55 at the centre, about 0.56
        // halfway and 1 at the rim. The cap stops the feathered edge beyond the radius from going
        // brighter still.
        double q2 = std::min(1.0, r2 / (radius * radius));
        // Flat body, a brighter rim.
        float body = static_cast<float>(0.55 + 0.45 * q2 * q2 * q2);
        paint(x, y, c, coverage(r - radius, feather) * body, mode);
    });
}

void Canvas::roundedRect(double x0, double y0, double x1, double y1, double radius, const Rgba& c,
                         double feather, Paint mode) {
    int ix0 = std::max(0, static_cast<int>(std::floor(x0 - feather)));
    int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1 + feather)));
    int iy0 = std::max(0, static_cast<int>(std::floor(y0 - feather)));
    int iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1 + feather)));
    double hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    double r = std::min({radius, hx, hy});
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            // abs folds the four quadrants into one, and qx, qy are measured from the centre of
            // the corner arc. For a 10 × 10 square at the origin with r = 2, the pixel centre
            // (9.5, 4.5) gives qx = 1.5, qy = -2.5 and d = 1.5 + 0 - 2 = -0.5, half a pixel inside
            // the right edge.
            double qx = std::abs(x + 0.5 - mx) - (hx - r);
            double qy = std::abs(y + 0.5 - my) - (hy - r);
            double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
            double d = outside + std::min(std::max(qx, qy), 0.0) - r;
            paint(x, y, c, coverage(d, feather), mode);
        }
    }
}

void Canvas::polygon(const std::vector<std::pair<double, double>>& points, const Rgba& c,
                     Paint mode) {
    if (points.size() < 3)
        return;
    double minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (auto [x, y] : points) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Signed distance to a convex polygon: the largest signed edge distance (edges clockwise or
    // counter-clockwise alike).
    double area = 0;
    // Twice the signed area by the shoelace formula; its sign tells the winding, which orientation
    // uses to make side positive inside.
    for (size_t i = 0; i < points.size(); ++i) {
        auto [ax, ay] = points[i];
        auto [bx, by] = points[(i + 1) % points.size()];
        area += ax * by - bx * ay;
    }
    double orientation = area > 0 ? 1 : -1;
    for (int y = std::max(0, static_cast<int>(minY) - 1);
         y <= std::min(height_ - 1, static_cast<int>(maxY) + 1); ++y) {
        for (int x = std::max(0, static_cast<int>(minX) - 1);
             x <= std::min(width_ - 1, static_cast<int>(maxX) + 1); ++x) {
            double px = x + 0.5, py = y + 0.5;
            double d = -1e9;
            for (size_t i = 0; i < points.size(); ++i) {
                auto [ax, ay] = points[i];
                auto [bx, by] = points[(i + 1) % points.size()];
                double ex = bx - ax, ey = by - ay;
                double len = std::hypot(ex, ey);
                // Repeated points make an edge without length, which would divide by zero below.
                if (len == 0)
                    continue;
                double side = -orientation * ((px - ax) * ey - (py - ay) * ex) / len;
                d = std::max(d, -side);
            }
            paint(x, y, c, coverage(d, 1), mode);
        }
    }
}

void Canvas::stamp(const PixelBuffer& pixels, int x0, int y0, const Rgba& tint) {
    for (int y = 0; y < pixels.height; ++y) {
        const uint8_t* row = pixels.row(y);
        for (int x = 0; x < pixels.width; ++x) {
            const uint8_t* p = row + x * 4;
            if (p[3] == 0)
                continue;
            // Alpha is split: tint.a goes into the colour, the bitmap's own alpha becomes the
            // coverage, and paint multiplies the two.
            Rgba c{p[0] / 255.0f * tint.r, p[1] / 255.0f * tint.g, p[2] / 255.0f * tint.b, tint.a};
            paint(x0 + x, y0 + y, c, p[3] / 255.0f, Paint::over);
        }
    }
}

std::shared_ptr<PixelBuffer> Canvas::toPixels() const {
    auto out = PixelBuffer::make(width_, height_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = out->row(y);
        for (int x = 0; x < width_; ++x) {
            const float* px = data_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
            float a = clamp01(px[3]);
            // Undoes the premultiplication: a stored 0.25 at alpha 0.5 comes out as 0.5. Zero
            // alpha yields transparent black rather than a division by zero.
            float inv = a > 0 ? 1 / a : 0;
            row[x * 4] = toByte(px[0] * inv);
            row[x * 4 + 1] = toByte(px[1] * inv);
            row[x * 4 + 2] = toByte(px[2] * inv);
            row[x * 4 + 3] = toByte(a);
        }
    }
    return out;
}

// Colours stay premultiplied, so a translucent pixel comes out as if laid over black.
void Canvas::toOpaqueBytes(std::vector<uint8_t>& out) const {
    const size_t n = static_cast<size_t>(width_) * height_ * 4;
    out.resize(n);
    const float* in = data_.data();
    uint8_t* o = out.data();
    // A plain loop over every component that the compiler vectorises; alpha is then forced.
    for (size_t i = 0; i < n; ++i) {
        float v = in[i] * 255.0f + 0.5f;
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        o[i] = static_cast<uint8_t>(static_cast<int>(v));
    }
    for (size_t i = 3; i < n; i += 4)
        o[i] = 255;
}

}  // namespace vantro::artwork
