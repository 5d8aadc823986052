/*
 * Intersects and unites rectangles and finds the bounding box of a transformed one. Each method
 * settles rectangles that cover nothing first and infinite ones next, so the corner arithmetic
 * only sees ordinary input.
 */
#include "Imaging/Geometry.h"

#include <algorithm>

namespace vantro {

namespace {

// A finite rectangle with a NaN or infinite corner covers nothing.
bool covers(const Rect& r) {
    return !r.isEmpty() && (r.isInfinite() || (std::isfinite(r.x) && std::isfinite(r.y)));
}

}  // namespace

Rect Rect::intersection(const Rect& other) const {
    if (!covers(*this) || !covers(other))
        return {};
    if (isInfinite())
        return other.isInfinite() ? infinite() : other;
    if (other.isInfinite())
        return *this;
    // Spans 0 to 10 and 6 to 14 overlap from 6 to 10, width 4. Disjoint spans 0 to 4 and 6 to 9
    // give 4 − 6 = −2, and an empty result is returned as a plain Rect{}.
    double x0 = std::max(x, other.x), y0 = std::max(y, other.y);
    double x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
    Rect r{x0, y0, x1 - x0, y1 - y0};
    return r.isEmpty() ? Rect{} : r;
}

Rect Rect::unionWith(const Rect& other) const {
    // An empty rectangle must not count, or its position would stretch the union.
    if (!covers(*this))
        return covers(other) ? other : Rect{};
    if (!covers(other))
        return *this;
    if (isInfinite() || other.isInfinite())
        return infinite();
    double x0 = std::min(x, other.x), y0 = std::min(y, other.y);
    double x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
    Rect r{x0, y0, x1 - x0, y1 - y0};
    return r.isInfinite() ? infinite() : r;
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    if (!covers(r) || !isFinite())
        return {};
    if (r.isInfinite())
        return Rect::infinite();
    // All four corners are needed because a rotation can make any of them the extreme one.
    const Point corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                              apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        // std::min and std::max would silently skip a NaN here, so it is tested first.
        if (std::isnan(p.x) || std::isnan(p.y))
            return {};
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Rect out{x0, y0, x1 - x0, y1 - y0};
    if (std::isinf(x0) || std::isinf(y0) || out.isInfinite())
        return Rect::infinite();
    return out;
}

}  // namespace vantro
