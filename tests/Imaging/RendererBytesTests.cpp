#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Imaging/Image.h"
#include "Imaging/Renderer.h"
#include "ImagingTestSupport.h"

namespace vantro {
namespace {

using testing::codedPixels;
using testing::makePixels;
using testing::Rgba8;
using testing::testRenderer;

// The editor's zoom: a crop off every side scaled back to the frame size.
Image zoomed(const Image& f, double w, double h, double inset) {
    // The vertical inset is scaled by h / w so that one factor fits both axes. For 640×360 and an
    // inset of 37 the crop is 566 by 318.375, and 640 / 566 brings both back to the full frame.
    double s = w / (w - 2 * inset);
    return f.cropped(Rect::make(inset, inset * h / w, w - 2 * inset, h - 2 * inset * h / w))
        .translated(-inset, -inset * h / w)
        .scaled(s, s);
}

// Holds one frame's planes with no padding. Chroma sizes round up, so 203×117 needs 102×59
// samples. The sizes are declared before the vectors because members are initialised in
// declaration order and the vectors use cw and ch.
struct Planes {
    int width, height, cw, ch;
    std::vector<uint8_t> y, u, v;
    Planes(int w, int h)
        : width(w), height(h), cw((w + 1) / 2), ch((h + 1) / 2), y(w * h), u(cw * ch), v(cw * ch) {}
    // The rectangle has the same size as the output, so one unit of the image is one pixel and
    // nothing is scaled here.
    bool render(Renderer& r, const Image& image) {
        return r.renderYUV420(image, Rect::make(0, 0, width, height), width, height, y.data(),
                              width, u.data(), cw, v.data(), cw);
    }
};

// BT.709 limited range in double precision, from straight 8-bit RGB.
double lumaOf(double r, double g, double b) {
    // White gives 16 + 219 = 235; pure red gives 16 + 219 · 0.2126, about 62.6, which rounds to
    // 63.
    return 16 + 219.0 / 255 * (0.2126 * r + 0.7152 * g + 0.0722 * b);
}
double cbOf(double r, double g, double b) {
    // The divisor is 2 · (1 − 0.0722), so pure blue reaches exactly half the span: 128 + 112 =
    // 240.
    return 128 + 224.0 / 255 * (b - (0.2126 * r + 0.7152 * g + 0.0722 * b)) / 1.8556;
}
double crOf(double r, double g, double b) {
    // The same scaling for red, with 2 · (1 − 0.2126).
    return 128 + 224.0 / 255 * (r - (0.2126 * r + 0.7152 * g + 0.0722 * b)) / 1.5748;
}

// Every plane sample within one level of the conversion of the RGBA render (chroma: of the mean
// of its 2×2 pixels, the last column and row repeated for odd sizes).
void expectMatchesRgba(const Planes& p, const PixelBuffer& rgba) {
    // An ASSERT here ends this helper at the first bad sample but does not stop the test that
    // called it.
    for (int j = 0; j < p.height; ++j) {
        for (int i = 0; i < p.width; ++i) {
            const uint8_t* q = rgba.row(j) + 4 * i;
            ASSERT_LE(std::abs(p.y[j * p.width + i] - lumaOf(q[0], q[1], q[2])), 1.0)
                << i << "," << j;
        }
    }
    for (int j = 0; j < p.ch; ++j) {
        for (int i = 0; i < p.cw; ++i) {
            double sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp repeats the edge: at width 203 the last chroma column, 101, covers
                    // pixel 202 twice.
                    const uint8_t* q = rgba.row(std::min(2 * j + dy, p.height - 1)) +
                                       4 * std::min(2 * i + dx, p.width - 1);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += q[c] / 4.0;
                }
            }
            ASSERT_LE(std::abs(p.u[j * p.cw + i] - cbOf(sum[0], sum[1], sum[2])), 1.0) << i;
            ASSERT_LE(std::abs(p.v[j * p.cw + i] - crOf(sum[0], sum[1], sum[2])), 1.0) << i;
        }
    }
}

// A constant colour makes each sample of a plane alike, so one interior sample per plane is
// enough. These values are exact, with no one-level allowance.
TEST(RendererYUVTest, PrimariesAndGreysLandOnTheLimitedRangeValues) {
    struct Case {
        float r, g, b;
        int y, u, v;
    };
    const Case cases[] = {
        {0, 0, 0, 16, 128, 128}, {1, 1, 1, 235, 128, 128}, {1, 0, 0, 63, 102, 240},
        {0, 1, 0, 173, 42, 26},  {0, 0, 1, 32, 240, 118},  {0.5f, 0.5f, 0.5f, 126, 128, 128},
    };
    for (const Case& c : cases) {
        Planes p(6, 4);
        ASSERT_TRUE(p.render(testRenderer(), Image::constantColor(c.r, c.g, c.b, 1)));
        EXPECT_EQ(p.y[7], c.y) << c.r << c.g << c.b;
        EXPECT_EQ(p.u[4], c.u) << c.r << c.g << c.b;
        EXPECT_EQ(p.v[4], c.v) << c.r << c.g << c.b;
    }
}

TEST(RendererYUVTest, PlanesAreTheConversionOfTheRgbaRenderAtEvenAndOddSizes) {
    auto src = codedPixels(203, 117);
    Image image = zoomed(Image::fromPixels(src), 203, 117, 9.5);
    // The first size is odd both ways and exercises the repeated edge; the second is an even
    // window onto the same image, not a smaller copy of it.
    for (auto [w, h] : {std::pair{203, 117}, {120, 64}}) {
        Planes p(w, h);
        ASSERT_TRUE(p.render(testRenderer(), image));
        auto rgba = testRenderer().render(image, Rect::make(0, 0, w, h), w, h);
        expectMatchesRgba(p, *rgba);
    }
}

// The zoom makes the samples depend on fractional positions, so any state tied to how the work is
// split would show as differing bytes. The comparison is exact.
TEST(RendererYUVTest, BytesDoNotDependOnTheThreadCount) {
    auto src = makePixels(640, 360, [](int x, int y) {
        return Rgba8{uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), 255};
    });
    Image image = zoomed(Image::fromPixels(src), 640, 360, 37);
    Renderer one(1), four(4);
    Planes a(640, 360), b(640, 360);
    ASSERT_TRUE(a.render(one, image));
    ASSERT_TRUE(b.render(four, image));
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.v, b.v);
}

TEST(RendererYUVTest, RefusesMissingPlanesAndShortStrides) {
    Image c = Image::constantColor(1, 0, 0, 1);
    std::vector<uint8_t> y(64), u(16), v(16);
    Rect r = Rect::make(0, 0, 8, 8);
    Renderer& t = testRenderer();
    // The valid call comes first, so each refusal below can be put down to the one argument that
    // differs from it.
    EXPECT_TRUE(t.renderYUV420(c, r, 8, 8, y.data(), 8, u.data(), 4, v.data(), 4));
    EXPECT_FALSE(t.renderYUV420(c, r, 8, 8, nullptr, 8, u.data(), 4, v.data(), 4));
    EXPECT_FALSE(t.renderYUV420(c, r, 8, 8, y.data(), 7, u.data(), 4, v.data(), 4));
    EXPECT_FALSE(t.renderYUV420(c, r, 8, 8, y.data(), 8, u.data(), 3, v.data(), 4));
    // An infinite rectangle cannot be mapped onto a finite number of pixels.
    EXPECT_FALSE(t.renderYUV420(c, Rect::infinite(), 8, 8, y.data(), 8, u.data(), 4, v.data(), 4));
}

// Byte renders sample opaque bitmaps in fixed point; they stay within a level of the float
// render, whether the bitmap is the whole recipe or shown through a composite.
TEST(RendererBytesTest, FixedPointZoomStaysWithinALevelOfTheFloatRender) {
    auto src = codedPixels(300, 170);
    // The uneven inset puts samples between texels; whole-texel positions would hardly test the
    // interpolation.
    Image plain = zoomed(Image::fromPixels(src), 300, 170, 11.3);
    Image mirrored = zoomed(Image::fromPixels(src).oriented(2), 300, 170, 4);
    for (const Image& image : {plain, mirrored}) {
        auto bytes = testRenderer().render(image, Rect::make(0, 0, 300, 170), 300, 170);
        auto floats = testRenderer().renderFloat(image, Rect::make(0, 0, 300, 170), 300, 170);
        ASSERT_EQ(bytes->data.size(), floats.size());
        int off = 0;
        for (size_t i = 0; i < floats.size(); ++i) {
            int d = std::abs(bytes->data[i] - static_cast<int>(std::lround(floats[i] * 255)));
            ASSERT_LE(d, 1) << i;
            // Each difference is 0 or 1 by now, so this sum counts the samples that differ. The
            // limit is 204000 / 50 = 4080, or two percent.
            off += d;
        }
        // Ties may round either way, but not a large share of the samples.
        EXPECT_LT(off, static_cast<int>(floats.size() / 50));
    }
}

// A single clear texel at (40, 3) in an otherwise opaque bitmap must not be lost, as it would be
// if the bitmap were treated as opaque.
TEST(RendererBytesTest, PartlyTransparentBitmapsKeepTheirAlpha) {
    auto src = makePixels(64, 8, [](int x, int y) {
        return Rgba8{200, uint8_t(x * 4), 30, uint8_t(x == 40 && y == 3 ? 0 : 255)};
    });
    Image image = Image::fromPixels(src).scaled(1.5, 1.5);
    auto out = testRenderer().render(image, Rect::make(0, 0, 96, 12), 96, 12);
    // Pixels that sample the clear texel come out partly clear, the others opaque.
    int clear = 0;
    // One texel covers 1.5×1.5 output pixels here, so the clear spot has to exist but stay small.
    // Pixel 10 of the top row samples near texel 7, far from it, and must remain fully opaque.
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 96; ++i)
            clear += out->row(j)[4 * i + 3] < 255;
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, 12);
    EXPECT_EQ(out->row(0)[4 * 10 + 3], 255);
}

// The preview's usual case: a picture decoded at the preview's size, scaled up to the frame and
// rendered back down to it, or moved by whole pixels. Every byte comes back as it was (the rows
// outside a shifted picture are clear).
TEST(RendererBytesTest, APictureAtItsOwnSizeComesBackByteForByte) {
    auto src = makePixels(390, 219, [](int x, int y) {
        return Rgba8{uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(3 * y + 11), 255};
    });
    const double up = 1920.0 / 390;
    const double upY = 1080.0 / 219;
    struct Case {
        Image image;
        Rect rect;
        int dx, dy;  // where source pixel (0, 0) lands, rows from the top
    } cases[] = {
        {Image::fromPixels(src), Rect::make(0, 0, 390, 219), 0, 0},
        {Image::fromPixels(src).scaled(up, upY), Rect::make(0, 0, 1920, 1080), 0, 0},
        {Image::fromPixels(src).translated(5, -3), Rect::make(0, 0, 390, 219), 5, 3},
    };
    for (const Case& c : cases) {
        auto out = testRenderer().render(c.image, c.rect, 390, 219);
        ASSERT_EQ(out->width, 390);
        for (int j = 0; j < 219; ++j) {
            for (int i = 0; i < 390; ++i) {
                const int si = i - c.dx, sj = j - c.dy;
                const bool inside = si >= 0 && si < 390 && sj >= 0 && sj < 219;
                const uint8_t* got = out->row(j) + 4 * i;
                for (int k = 0; k < 4; ++k) {
                    const int want = inside ? src->row(sj)[4 * si + k] : 0;
                    ASSERT_EQ(got[k], want) << "case dx " << c.dx << " at " << i << "," << j;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantro
