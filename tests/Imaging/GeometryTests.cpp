/*
 * Checks the rectangle and transform arithmetic on values that can be worked out by hand. It also
 * pins how the special cases combine: infinite and empty rectangles, and NaN, which makes a
 * rectangle empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Imaging/Geometry.h"

namespace vantro {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RectTest, IntersectionAndUnionHandleEmptyAndInfinite) {
    Rect a = Rect::make(0, 0, 10, 10), b = Rect::make(5, -5, 10, 10);
    // The overlap spans x 5 to 10 and y 0 to 5; the union spans x 0 to 15 and y −5 to 10.
    EXPECT_EQ(a.intersection(b), Rect::make(5, 0, 5, 5));
    EXPECT_EQ(a.unionWith(b), Rect::make(0, -5, 15, 15));
    EXPECT_TRUE(a.intersection(Rect::make(20, 20, 1, 1)).isEmpty());
    EXPECT_EQ(a.intersection(Rect::infinite()), a);
    EXPECT_TRUE(a.unionWith(Rect::infinite()).isInfinite());
    EXPECT_EQ(a.unionWith(Rect{}), a);
    EXPECT_TRUE(a.intersection(Rect::make(kNaN, 0, 5, 5)).isEmpty());
    EXPECT_TRUE(Rect::make(0, 0, kNaN, 1).isEmpty());
}

TEST(AffineTransformTest, BoundingBoxOfRotatedAndMirroredRects) {
    Rect r = Rect::make(0, 0, 4, 2);
    Rect rotated = AffineTransform::rotation(M_PI / 2).applyToRect(r);
    EXPECT_NEAR(rotated.x, -2, 1e-12);
    EXPECT_NEAR(rotated.y, 0, 1e-12);
    EXPECT_NEAR(rotated.width, 2, 1e-12);
    EXPECT_NEAR(rotated.height, 4, 1e-12);
    // This maps x to 4 − x, so the rectangle lands on itself and its width stays positive.
    EXPECT_EQ((AffineTransform{-1, 0, 0, 1, 4, 0}.applyToRect(r)), r);
    EXPECT_TRUE((AffineTransform{kNaN, 0, 0, 1, 0, 0}.applyToRect(r)).isEmpty());
    EXPECT_TRUE(AffineTransform::scale(2, 2).applyToRect(Rect::infinite()).isInfinite());
}

TEST(AffineTransformTest, ConcatenationAppliesThisFirst) {
    AffineTransform t =
        AffineTransform::translation(3, 0).concatenating(AffineTransform::scale(2, 2));
    // Moving first gives (4, 1) and then (8, 2); the opposite order would give (5, 2).
    Point p = t.apply({1, 1});
    EXPECT_DOUBLE_EQ(p.x, 8);
    EXPECT_DOUBLE_EQ(p.y, 2);
}

}  // namespace
}  // namespace vantro
