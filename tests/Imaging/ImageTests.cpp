/*
 * Checks images through their extents and node identity, without rendering. Cropping, moving and
 * scaling return new images and leave the source usable, so one image serves several checks in a
 * test. Operations with no usable result give the empty image, while a failed resource load gives
 * an empty optional. Equal nodes mean that no extra step was added to the recipe.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Resources.h"
#include "Imaging/Image.h"
#include "Imaging/Png.h"
#include "ImagingTestSupport.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using testing::codedPixels;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ImageTest, PixelsCoverTheirSizeFromTheOrigin) {
    Image image = Image::fromPixels(codedPixels(8, 4));
    EXPECT_EQ(image.extent(), Rect::make(0, 0, 8, 4));
    EXPECT_FALSE(image.isEmpty());
    EXPECT_TRUE(Image().isEmpty());
    EXPECT_TRUE(Image::empty().extent().isEmpty());
}

TEST(ImageTest, UnusableBitmapsGiveTheEmptyImage) {
    EXPECT_TRUE(Image::fromPixels(nullptr).isEmpty());
    EXPECT_TRUE(Image::fromPixels(PixelBuffer::make(0, 0)).isEmpty());
    EXPECT_TRUE(Image::fromPixels(PixelBuffer::make(-3, 4)).isEmpty());
    auto shortData = PixelBuffer::make(4, 4);
    // A 4×4 bitmap of four bytes per pixel needs 64 bytes, so ten cannot back its size.
    shortData->data.resize(10);
    EXPECT_TRUE(Image::fromPixels(shortData).isEmpty());
    auto badStride = PixelBuffer::make(4, 4);
    // A row of four pixels takes 16 bytes; with a stride of 8 the rows would overlap.
    badStride->stride = 8;
    EXPECT_TRUE(Image::fromPixels(badStride).isEmpty());
}

TEST(ImageTest, CropIntersectsTheExtent) {
    Image image = Image::fromPixels(codedPixels(10, 10));
    EXPECT_EQ(image.cropped(Rect::make(2, 3, 4, 5)).extent(), Rect::make(2, 3, 4, 5));
    // The request covers x −5 to 15 and y 8 to 28, of which the 10×10 image holds x 0 to 10 and y
    // 8 to 10. A crop never enlarges an image.
    EXPECT_EQ(image.cropped(Rect::make(-5, 8, 20, 20)).extent(), Rect::make(0, 8, 10, 2));
    EXPECT_EQ(image.cropped(Rect::make(2, 2, 6, 6)).cropped(Rect::make(0, 0, 4, 4)).extent(),
              Rect::make(2, 2, 2, 2));
    EXPECT_EQ(image.cropped(Rect::infinite()).extent(), image.extent());
    EXPECT_TRUE(image.cropped(Rect::make(20, 20, 5, 5)).isEmpty());
    EXPECT_TRUE(image.cropped(Rect::make(1, 1, 0, 5)).isEmpty());
    EXPECT_TRUE(image.cropped(Rect::make(1, 1, -2, 5)).isEmpty());
    // NaN in any comparison is false, so this pins that such a rectangle counts as empty and is
    // not let through.
    EXPECT_TRUE(image.cropped(Rect::make(kNaN, 1, 2, 5)).isEmpty());
    EXPECT_TRUE(Image().cropped(Rect::make(0, 0, 1, 1)).isEmpty());
}

TEST(ImageTest, TransformMapsTheExtent) {
    Image image = Image::fromPixels(codedPixels(10, 20));
    EXPECT_EQ(image.translated(3, -4).extent(), Rect::make(3, -4, 10, 20));
    EXPECT_EQ(image.scaled(0.5, 2).extent(), Rect::make(0, 0, 5, 40));
    EXPECT_EQ(image.scaled(-1, 1).extent(), Rect::make(-10, 0, 10, 20));
    // A quarter turn sends (x, y) to (−y, x), so a 10×20 image spans x −20 to 0 and y 0 to 10. The
    // cosine is not exactly zero in floating point, hence the tolerance.
    Rect r = image.transformed(AffineTransform::rotation(M_PI / 2)).extent();
    EXPECT_NEAR(r.x, -20, 1e-9);
    EXPECT_NEAR(r.width, 20, 1e-9);
    EXPECT_NEAR(r.height, 10, 1e-9);
    // Folded chains come back to the original image.
    Image back = image.translated(5, 5).scaled(2, 2).scaled(0.5, 0.5).translated(-5, -5);
    EXPECT_EQ(back.extent(), image.extent());
    // The combined transform is the identity, and it must vanish so that the image is drawn as if
    // it had never been moved or scaled.
    EXPECT_EQ(back.node(), image.node());
}

TEST(ImageTest, DegenerateTransformsGiveTheEmptyImage) {
    Image image = Image::fromPixels(codedPixels(4, 4));
    EXPECT_TRUE(image.scaled(0, 0).isEmpty());
    EXPECT_TRUE(image.scaled(0, 1).isEmpty());
    EXPECT_TRUE(image.scaled(kNaN, 1).isEmpty());
    EXPECT_TRUE(image.translated(kInf, 0).isEmpty());
    // The determinant is 1·4 − 2·2 = 0, so the plane collapses onto a line and cannot be mapped
    // back.
    EXPECT_TRUE(image.transformed({1, 2, 2, 4, 0, 0}).isEmpty());
    // Each scale is nonzero, but their product of 1e-400 underflows to zero in a double, so this
    // counts as degenerate too.
    EXPECT_TRUE(image.scaled(1e-200, 1e-200).isEmpty());
    EXPECT_EQ(image.transformed(AffineTransform::identity()).node(), image.node());
}

// The image is first moved off the origin, because a mirror about x = 0 would shift its extent; it
// must flip within its own span of 10 to 16. Other orientation values, including out-of-range
// ones, return the same node.
TEST(ImageTest, OrientationTwoMirrorsInPlace) {
    Image image = Image::fromPixels(codedPixels(6, 3)).translated(10, 2);
    Image mirrored = image.oriented(2);
    EXPECT_EQ(mirrored.extent(), image.extent());
    for (int o : {0, 1, 3, 8, -1})
        EXPECT_EQ(image.oriented(o).node(), image.node()) << o;
    Image constant = Image::constantColor(1, 0, 0, 1);
    EXPECT_EQ(constant.oriented(2).node(), constant.node());
}

TEST(ImageTest, ConstantColourIsInfinite) {
    EXPECT_TRUE(Image::constantColor(0.2f, 0.3f, 0.4f, 1).extent().isInfinite());
    EXPECT_TRUE(Image::constantColor(0.2f, 0.3f, 0.4f, 1).translated(5, 5).extent().isInfinite());
}

TEST(ImageTest, ResourcesLoadByNameOrYieldNothing) {
    testing::TempDir dir;
    auto pixels = codedPixels(5, 3);
    ASSERT_TRUE(writePNG(dir.file("tint.png"), *pixels));
    // The resources directory is shared by the whole process. It is put back before the assertions
    // on the results, so that one failing and leaving the test early does not strand later tests
    // in a deleted folder.
    std::string previous = resourcesDirectory();
    setResourcesDirectory(dir.path().string());
    auto tint = Image::fromResource("tint");
    auto missing = Image::fromResource("no-such-image");
    auto escaping = Image::fromResource("../tint");
    // Text under a .png name exists but cannot be decoded, which must look the same to the caller
    // as a missing file.
    testing::makeTextFile(dir, "broken.png");
    auto broken = Image::fromResource("broken");
    setResourcesDirectory(previous);
    ASSERT_TRUE(tint.has_value());
    EXPECT_EQ(tint->extent(), Rect::make(0, 0, 5, 3));
    EXPECT_FALSE(missing.has_value());
    EXPECT_FALSE(escaping.has_value());
    EXPECT_FALSE(broken.has_value());
}

}  // namespace
}  // namespace vantro
