/*
 * Renders images built from known pixels and compares the output, as bytes or as floats within a
 * tolerance, with values worked out from the source. Image space has y pointing up while pixel
 * buffers store the top row first, so expected rows are often the flip of image rows. Rendering is
 * judged by pixel centres: a sample on a texel centre returns that texel exactly, and one between
 * centres is a bilinear mix. The later tests cover refused requests, heavily shared filter graphs,
 * equal bytes for different thread counts, and layers hidden under opaque ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "Imaging/Filter.h"
#include "Imaging/Image.h"
#include "Imaging/Renderer.h"
#include "ImagingTestSupport.h"

namespace vantro {
namespace {

using testing::codedPixels;
using testing::floatAt;
using testing::makePixels;
using testing::pixelAt;
using testing::Rgba8;
using testing::testRenderer;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The first image becomes the upper layer and the second the background, so swapping the arguments
// changes the result for filters such as source-atop.
Image blend(const std::string& name, const Image& fg, const Image& bg) {
    auto f = Filter::make(name, {{"inputImage", fg}, {"inputBackgroundImage", bg}});
    return f->outputImage().value();
}

// fromPixels reads its rows from the top and render writes them from the top, so with a rect equal
// to the bitmap the whole byte vectors must match without any flip. The two odd sides would expose
// a mix-up of width and height.
TEST(RendererTest, IdentityRenderGivesTheBitmapTopRowFirst) {
    auto src = codedPixels(37, 11);
    auto out = testRenderer().render(Image::fromPixels(src), Rect::make(0, 0, 37, 11), 37, 11);
    ASSERT_EQ(out->width, 37);
    ASSERT_EQ(out->height, 11);
    EXPECT_EQ(out->data, src->data);
}

TEST(RendererTest, IntegerTranslationIsPixelExactAndClearOutside) {
    auto src = codedPixels(300, 7);
    Image moved = Image::fromPixels(src).translated(5, -3);
    auto out = testRenderer().render(moved, Rect::make(0, -5, 310, 12), 310, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 310; ++x) {
            // Output row y (from the top) covers image y = 6 − y ... 7 − y; the bitmap sits at
            // x 5...305, y −3...4, its top row at y 3...4 (output row 3).
            int sx = x - 5, sy = y - 3;
            // The rect's top edge is -5 + 12 = 7 and the moved bitmap's is 7 - 3 = 4, so three
            // clear rows come first and output (5, 3) equals source (0, 0).
            Rgba8 expected = (sx >= 0 && sx < 300 && sy >= 0 && sy < 7) ? pixelAt(*src, sx, sy)
                                                                        : Rgba8{0, 0, 0, 0};
            ASSERT_EQ(pixelAt(*out, x, y), expected) << x << "," << y;
        }
    }
}

TEST(RendererTest, StraightAlphaSurvivesTheRoundTrip) {
    // The alphas are 0, 41, 81 and 121, so one pixel is fully clear and the rest are translucent.
    auto src = makePixels(4, 1, [](int x, int) {
        return Rgba8{200, 100, 50, uint8_t(x == 0 ? 0 : 40 * x + 1)};
    });
    auto out = testRenderer().render(Image::fromPixels(src), Rect::make(0, 0, 4, 1), 4, 1);
    // Multiplying by an alpha of 0 wipes the colour, so 200, 100, 50 cannot be recovered and the
    // pixel comes out as all zeros.
    EXPECT_EQ(pixelAt(*out, 0, 0), (Rgba8{0, 0, 0, 0}));
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(pixelAt(*out, x, 0), pixelAt(*src, x, 0));
    // The float path returns premultiplied colour, unlike the bytes above. Pixel 2 has alpha 40 *
    // 2 + 1 = 81, so its red is 200/255 * 81/255, about 0.249.
    auto f = testRenderer().renderFloat(Image::fromPixels(src), Rect::make(0, 0, 4, 1), 4, 1);
    float a = 81 / 255.0f;
    EXPECT_NEAR(floatAt(f, 4, 2, 0)[0], 200 / 255.0f * a, 1e-6);
    EXPECT_NEAR(floatAt(f, 4, 2, 0)[3], a, 1e-6);
}

TEST(RendererTest, CropsCutAtPixelCentresIncludingTheImageEdges) {
    auto src = codedPixels(8, 6);
    Image image = Image::fromPixels(src);
    struct Case {
        Rect crop;
        int x0, x1, rowTop0, rowTop1;  // kept texels: columns [x0, x1), rows from the top
    };
    // The crops are in image space and the row bounds count from the top of the 6 rows. In the
    // first case y runs from 1 to 5, which gives rows 6 - 5 = 1 up to 6 - 1 = 5. A centre lying on
    // the left edge of a crop is kept and one on the right edge is dropped, so neighbouring crops
    // never share a pixel.
    const Case cases[] = {
        {Rect::make(2, 1, 3, 4), 2, 5, 1, 5},
        {Rect::make(-2, -2, 4, 4), 0, 2, 4, 6},  // bottom-left corner
        {Rect::make(6, 4, 10, 10), 6, 8, 0, 2},  // top-right corner
        {Rect::make(0.5, 0, 2, 6), 0, 2, 0, 6},  // centres 0.5 and 1.5 are in, 2.5 is not
        {Rect::make(0.6, 0, 2, 6), 1, 3, 0, 6},  // 0.5 is out, 2.5 is in
    };
    for (const Case& c : cases) {
        auto out = testRenderer().render(image.cropped(c.crop), Rect::make(0, 0, 8, 6), 8, 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool kept = x >= c.x0 && x < c.x1 && y >= c.rowTop0 && y < c.rowTop1;
                Rgba8 expected = kept ? pixelAt(*src, x, y) : Rgba8{0, 0, 0, 0};
                ASSERT_EQ(pixelAt(*out, x, y), expected) << c.crop.x << " " << x << "," << y;
            }
        }
    }
}

TEST(RendererTest, UpscalingIsBilinearBetweenTexelCentresAndClampedAtTheBorder) {
    auto black = Rgba8{0, 0, 0, 255}, white = Rgba8{255, 255, 255, 255};
    auto row = makePixels(2, 1, [&](int x, int) { return x == 0 ? black : white; });
    auto f = testRenderer().renderFloat(Image::fromPixels(row).scaled(4, 1), Rect::make(0, 0, 8, 1),
                                        8, 1);
    // Output pixel i samples at (i + 0.5) / 4 - 0.5 in texel steps. Pixel 2 gives 0.125, which is
    // one eighth white; pixel 0 gives -0.375 and pixel 7 gives 1.375, and these are held at the
    // black and white end texels.
    const float expected[8] = {0, 0, 0.125f, 0.375f, 0.625f, 0.875f, 1, 1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(floatAt(f, 8, i, 0)[0], expected[i], 1e-5) << i;
        // Alpha stays 1 even in the outermost pixels, so the border repeats the edge texel and
        // does not fade into the clear area outside.
        EXPECT_NEAR(floatAt(f, 8, i, 0)[3], 1, 1e-6);
    }
    // Vertically: the top texel is black, so the top output rows are.
    auto column = makePixels(1, 2, [&](int, int y) { return y == 0 ? black : white; });
    auto g = testRenderer().renderFloat(Image::fromPixels(column).scaled(1, 4),
                                        Rect::make(0, 0, 1, 8), 1, 8);
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(floatAt(g, 1, 0, j)[1], expected[j], 1e-5) << j;
}

TEST(RendererTest, RenderRectIsScaledToTheOutputSize) {
    auto src = codedPixels(8, 8);
    // Each output pixel spans two texels a side and its centre falls where four texels meet. For i
    // = 1 the columns are 2 and 3, whose mean is 2.5; float output is used because bytes would
    // round that half away.
    auto f = testRenderer().renderFloat(Image::fromPixels(src), Rect::make(0, 0, 8, 8), 4, 4);
    ASSERT_EQ(f.size(), 4u * 4 * 4);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            auto p = floatAt(f, 4, i, j);
            EXPECT_NEAR(p[0], (2 * i + 0.5f) / 255, 1e-5);
            EXPECT_NEAR(p[1], (2 * j + 0.5f) / 255, 1e-5);
        }
    }
}

TEST(RendererTest, StrongMinificationSamplesAtPixelCentres) {
    // A width of 200 keeps the column number within one byte, so red rises steadily along the row
    // and a half-way value has one meaning.
    auto src = codedPixels(200, 2);
    // One output pixel covers 20 texels. The centre of pixel 0 is at source x = 10, on the border
    // between texels 9 and 10, which gives 9.5.
    auto f = testRenderer().renderFloat(Image::fromPixels(src).scaled(0.05, 1),
                                        Rect::make(0, 0, 10, 2), 10, 2);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(floatAt(f, 10, i, 0)[0], (20 * i + 9.5f) / 255, 1e-5) << i;
}

TEST(RendererTest, MirrorAndQuarterTurnMoveTexelsExactly) {
    auto src = codedPixels(6, 4);
    Image image = Image::fromPixels(src);
    auto mirrored = testRenderer().render(image.oriented(2), Rect::make(0, 0, 6, 4), 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(pixelAt(*mirrored, x, y), pixelAt(*src, 5 - x, y));

    // The turn is counter-clockwise about the origin, taking (x, y) to (-y, x), so the 6 by 4
    // bitmap ends up at x -4...0, y 0...6. Its top right texel, source (5, 0), becomes output (0,
    // 0).
    Image turned = image.transformed(AffineTransform::rotation(M_PI / 2));
    // The cosine of M_PI / 2 is not exactly zero in floating point, so the extent can be off by a
    // tiny amount. Rounding its corner puts the sample points back on texel centres.
    Rect e = turned.extent();
    auto out =
        testRenderer().render(turned, Rect::make(std::round(e.x), std::round(e.y), 4, 6), 4, 6);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(pixelAt(*out, i, j), pixelAt(*src, 5 - j, i)) << i << "," << j;
}

TEST(RendererTest, OnlyTheRequestedRegionOfALargeImageIsRendered) {
    auto src = codedPixels(2000, 300);
    // The crop keeps its place in the bitmap until the translation moves its corner to the origin,
    // so image x 10 in the request below is bitmap column 1010.
    Image zoomed =
        Image::fromPixels(src).cropped(Rect::make(1000, 100, 50, 50)).translated(-1000, -100);
    auto out = testRenderer().render(zoomed, Rect::make(10, 10, 20, 20), 20, 20);
    // Image y 10...30 of the crop is bitmap y 110...130: rows from the top 170...190.
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(pixelAt(*out, i, j), pixelAt(*src, 1010 + i, 170 + j));
}

TEST(RendererTest, RefusesUnboundedOrDegenerateRequests) {
    Image constant = Image::constantColor(1, 0, 0, 1);
    // A refusal shows in a different way for each call: a buffer of width 0, an empty float
    // vector, or false when the caller supplies the memory.
    Renderer& r = testRenderer();
    EXPECT_EQ(r.render(constant, Rect::infinite(), 10, 10)->width, 0);
    EXPECT_EQ(r.render(constant, Rect::make(0, 0, 10, 10), 0, 10)->width, 0);
    EXPECT_EQ(r.render(constant, Rect::make(0, 0, 10, 10), 10, -1)->width, 0);
    EXPECT_EQ(r.render(constant, Rect::make(0, 0, 0, 10), 10, 10)->width, 0);
    EXPECT_EQ(r.render(constant, Rect::make(kNaN, 0, 10, 10), 10, 10)->width, 0);
    // The sides are positive and the rect is finite, but the product is 2^40 pixels, too many for
    // a 32-bit count and for any sensible buffer.
    EXPECT_EQ(r.render(constant, Rect::make(0, 0, 10, 10), 1 << 20, 1 << 20)->width, 0);
    EXPECT_TRUE(r.renderFloat(constant, Rect::infinite(), 4, 4).empty());
    // Sixteen bytes hold exactly two rows of two RGBA pixels. The last argument is the row stride
    // in bytes, which must be at least 2 * 4 = 8, so 4 is refused.
    uint8_t small[16];
    EXPECT_FALSE(r.render(constant, Rect::make(0, 0, 2, 2), 2, 2, small, 4));
    EXPECT_FALSE(r.render(constant, Rect::make(0, 0, 2, 2), 2, 2, nullptr, 8));
    EXPECT_TRUE(r.render(constant, Rect::make(0, 0, 2, 2), 2, 2, small, 8));
    EXPECT_EQ(small[0], 255);
    EXPECT_EQ(small[3], 255);
    // An empty image is a valid request, not a refusal: the buffer has full size and each byte is
    // zero.
    auto clear = r.render(Image(), Rect::make(0, 0, 3, 3), 3, 3);
    ASSERT_EQ(clear->width, 3);
    for (uint8_t b : clear->data)
        EXPECT_EQ(b, 0);
}

TEST(RendererTest, ExplodingSharedGraphsAreRefusedQuickly) {
    // Each round uses x for both inputs, so 40 filters describe 2^40 paths down to the bitmap. The
    // renderer has to give up without walking them all.
    Image x = Image::fromPixels(codedPixels(4, 4));
    for (int i = 0; i < 40; ++i)
        x = blend("CIScreenBlendMode", x, x);
    // The clock starts once the graph is built, so only the refusal itself is timed.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(testRenderer().render(x, Rect::make(0, 0, 4, 4), 4, 4)->width, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A recipe with every kind of step, at a size that cuts row spans into uneven chunks.
Image busyRecipe() {
    // Neither side divides evenly by 2, nor 611 by 5 or 343 by 3, so the tiles and the stretched
    // tint below start or end between pixels.
    const int w = 611, h = 343;
    auto frame = makePixels(w, h, [](int x, int y) {
        // The casts wrap around at 256, giving a busy pattern, and alpha runs from 128 to 255, so
        // layers below show through.
        return Rgba8{uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(128 + (x + y) % 128)};
    });
    auto tint = makePixels(5, 3, [](int x, int y) {
        return Rgba8{uint8_t(50 * x), uint8_t(80 * y), 200, 255};
    });
    Image f = Image::fromPixels(frame);
    Image r = f;
    // The corners go bottom left, top left, top right, bottom right, each tile being half the
    // frame in both directions.
    const double ox[4] = {0, 0, w / 2.0, w / 2.0}, oy[4] = {0, h / 2.0, h / 2.0, 0};
    for (int i = 0; i < 4; ++i)
        r = blend("CISourceAtopCompositing", f.scaled(0.5, 0.5).translated(ox[i], oy[i]), r);
    Image stretched = Image::fromPixels(tint).scaled(w / 5.0, h / 3.0);
    r = blend("CIMultiplyBlendMode", stretched, r);
    // From here on, intermediate images feed more than one input, so the graph has shared branches
    // as well as a long chain.
    r = blend("CILightenBlendMode", r.oriented(2), blend("CIDarkenBlendMode", stretched, f));
    auto stripes =
        Filter::make("CIStripesGenerator", {{"inputWidth", 13.7}, {"inputSharpness", 0.0}});
    Image s = stripes->outputImage()->transformed(AffineTransform::rotation(1.5707963267948966));
    r = blend("CIMultiplyBlendMode", s, r).cropped(Rect::make(0, 0, w, h));
    r = blend("CIMaximumCompositing", r.translated(17.3, 0),
              blend("CIMinimumCompositing", stretched, r));
    auto mono = Filter::make("CIPhotoEffectMono", {{"inputImage", r}});
    auto vignette = Filter::make(
        "CIVignette",
        {{"inputImage", *mono->outputImage()}, {"inputIntensity", 1.2}, {"inputRadius", 9.0}});
    Image v = *vignette->outputImage();
    // The crop removes 40 at each side and 22.5 at top and bottom, leaving 531 by 298. Scaling
    // both directions by 611/531 fills the width again and brings the height to about 342.9.
    return blend("CIScreenBlendMode", v.transformed(AffineTransform::rotation(0.3)), r)
        .cropped(Rect::make(40, 22.5, w - 80, h - 45))
        .translated(-40, -22.5)
        .scaled(w / (w - 80.0), w / (w - 80.0));
}

TEST(RendererTest, OneAndFourThreadsRenderIdenticalBytes) {
    Image image = busyRecipe();
    Renderer one(1), four(4);
    ASSERT_EQ(one.threads(), 1);
    ASSERT_EQ(four.threads(), 4);
    Rect rect = Rect::make(0, 0, 611, 343);
    auto a = one.render(image, rect, 611, 343);
    auto b = four.render(image, rect, 611, 343);
    ASSERT_EQ(a->width, 611);
    EXPECT_EQ(a->data, b->data);
    // A second render by the same renderer must match too, so nothing left over from the first may
    // affect it.
    auto c = four.render(image, rect, 611, 343);
    EXPECT_EQ(b->data, c->data);
    // Not a blank frame: the recipe really produced varied pixels.
    int distinct = 0;
    // Every 97th pixel has its red compared with that of the pixel before it; starting at byte 4
    // keeps i - 4 in range. That makes about 2160 samples, of which more than 100 must differ.
    for (size_t i = 4; i < a->data.size(); i += 4 * 97)
        distinct += a->data[i] != a->data[i - 4];
    EXPECT_GT(distinct, 100);
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// Opaque layers hide what lies under them; the renderer skips those parts, which must not
// change a pixel.
TEST(RendererTest, OpaqueTilesOverAnOpaqueFrameShowOnlyTheTiles) {
    // Both sides are even, so the tiles meet on whole pixels at x = 300 and y = 170 and no seam
    // pixel mixes two layers.
    const int w = 600, h = 340;
    auto frame = testing::makePixels(w, h, [](int x, int y) {
        return testing::Rgba8{uint8_t(x), uint8_t(y), uint8_t(x + y), 255};
    });
    Image f = Image::fromPixels(frame);
    Image r = f;
    Image tiles[4];
    const double ox[4] = {0, 0, w / 2.0, w / 2.0}, oy[4] = {0, h / 2.0, h / 2.0, 0};
    for (int i = 0; i < 4; ++i) {
        tiles[i] = f.scaled(0.5, 0.5).translated(ox[i], oy[i]);
        r = blend("CISourceAtopCompositing", tiles[i], r);
    }
    // A small opaque patch in the middle of a row span, over everything.
    Image patch = Image::constantColor(0.2f, 0.9f, 0.4f, 1).cropped(Rect::make(290, 160, 20, 20));
    // The patch spans x 290...310 and y 160...180, so it covers the point where all four tiles
    // meet and cuts into each of them.
    r = blend("CISourceAtopCompositing", patch, r);
    Rect all = Rect::make(0, 0, w, h);
    auto out = testRenderer().render(r, all, w, h);
    // Each layer is also rendered alone, which gives expected bytes with the same sampling and
    // rounding as the stack.
    auto patchOnly = testRenderer().render(patch, all, w, h);
    std::shared_ptr<PixelBuffer> tileOnly[4];
    for (int i = 0; i < 4; ++i)
        tileOnly[i] = testRenderer().render(tiles[i], all, w, h);
    for (int j = 0; j < h; ++j) {
        for (int x = 0; x < w; ++x) {
            int y = h - 1 - j;  // image row
            bool inPatch = x >= 290 && x < 310 && y >= 160 && y < 180;
            // The numbers follow the order of ox and oy. Output row 0 is image row 339, so its
            // left half belongs to tile 1 and its right half to tile 2.
            int q = x < w / 2 ? (y < h / 2 ? 0 : 1) : (y < h / 2 ? 3 : 2);
            Rgba8 expected = inPatch ? pixelAt(*patchOnly, x, j) : pixelAt(*tileOnly[q], x, j);
            ASSERT_EQ(pixelAt(*out, x, j), expected) << x << "," << j;
        }
    }
}

}  // namespace
}  // namespace vantro
