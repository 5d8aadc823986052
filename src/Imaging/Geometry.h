/*
 * Supplies the plane geometry that the imaging code computes with: points, sizes, rectangles and
 * affine maps, all plain values in doubles. A rectangle keeps its origin and size, and derives its
 * maxima on request. Transforms combine by concatenation, and can then map single points or give
 * the bounding box of a mapped rectangle. Comparisons are exact, with no tolerance for rounding.
 */
#pragma once

#include <cmath>
#include <limits>

namespace vantro {

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Bottom-left origin, y up, in pixels. An infinite rectangle is flagged by infinite width.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    static Rect infinite() {
        constexpr double big = std::numeric_limits<double>::infinity();
        return {-big, -big, big, big};
    }
    static Rect make(double x, double y, double w, double h) { return {x, y, w, h}; }
    static Rect fromSize(Size s) { return {0, 0, s.width, s.height}; }

    bool isInfinite() const { return std::isinf(width) || std::isinf(height); }
    // Zero, negative or NaN sizes count as empty.
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    double minX() const { return x; }
    double minY() const { return y; }
    // With x at -infinity and an infinite width, x + width would be NaN and each comparison with
    // it false, hence the explicit infinity.
    double maxX() const {
        return isInfinite() ? std::numeric_limits<double>::infinity() : x + width;
    }
    double maxY() const {
        return isInfinite() ? std::numeric_limits<double>::infinity() : y + height;
    }
    Size size() const { return {width, height}; }

    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    // Half-open: the minimum edges belong to the rectangle and the maximum edges do not, so
    // adjoining rectangles share no point. (0, 0, 10, 10) contains (0, 0) but not (10, 5).
    bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (the platform's CGAffineTransform).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // With y up, positive angles turn counterclockwise: a quarter turn takes (1, 0) to about (0,
    // 1).
    static AffineTransform rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // First this, then other.
    AffineTransform concatenating(const AffineTransform& other) const {
        // Order matters: scaling by 2 and then moving by 5 takes x = 3 to 11, while the reverse
        // order gives 16.
        return {a * other.a + b * other.c,
                a * other.b + b * other.d,
                c * other.a + d * other.c,
                c * other.b + d * other.d,
                tx * other.a + ty * other.c + other.tx,
                tx * other.b + ty * other.d + other.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Zero means the plane collapses onto a line or a point, so the map has no inverse.
    double determinant() const { return a * d - b * c; }
    // Exact on purpose of equality: a rotation by a computed full turn can miss it through
    // rounding in the sine.
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool isFinite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(tx) && std::isfinite(ty);
    }
    // The bounding box of a rectangle mapped through the transform.
    Rect applyToRect(const Rect& r) const;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace vantro
