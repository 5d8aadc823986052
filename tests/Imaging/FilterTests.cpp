/*
 * Checks filters made by name: the pixels they give, the extents they report and how they answer
 * bad input. A test makes a filter, gives it inputs by key either in the make call or through
 * setValue, and asks for outputImage, which is an optional. The resulting image is a recipe with
 * an extent; numbers appear only once the shared test renderer draws a chosen rectangle of it into
 * premultiplied floats. Rectangles have y pointing up while rendered rows count from the top, so
 * probes near the bottom of an image sit in the last rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "Imaging/Filter.h"
#include "Imaging/Image.h"
#include "ImagingTestSupport.h"

namespace vantro {
namespace {

using testing::floatAt;
using testing::testRenderer;
using Px = std::array<float, 4>;

// The tolerance is absolute and applies to each premultiplied component, alpha included. The label
// names the probed spot, since a failure is reported from this helper and not from the caller's
// line.
void expectPixel(const Px& actual, const Px& expected, const std::string& what) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 2e-6) << what << " component " << c;
}

// Foreground (0.6, 0.2, 0.4) at alpha 0.5 over (0, 0)–(2, 2); background (0.5, 0.8, 0.1) at
// alpha 0.8 over (1, 1)–(3, 3). Premultiplied: fg (0.3, 0.1, 0.2, 0.5), bg (0.4, 0.64, 0.08, 0.8).
const Px kFg{0.3f, 0.1f, 0.2f, 0.5f};
const Px kBg{0.4f, 0.64f, 0.08f, 0.8f};
const Px kClear{0, 0, 0, 0};

// One blend with its expected pixel in each region of the two overlapping squares. Screen, for
// instance, works on premultiplied values as s + b − s·b, so red in the overlap is 0.3 + 0.4 −
// 0.12 = 0.58 and alpha is 0.5 + 0.8 − 0.4 = 0.9.
struct BlendCase {
    const char* name;
    Px overlap;
    Px foregroundOnly;
    Px backgroundOnly;
    // The extent is a separate promise from the pixels. Source-atop reports just the background's
    // square, while the minimum still reports the 3×3 union although its pixels outside the
    // overlap are clear.
    Rect extent;
};

// Expected values worked out by hand from the published formulas.
const BlendCase kBlendCases[] = {
    {"CIScreenBlendMode", {0.58f, 0.676f, 0.264f, 0.9f}, kFg, kBg, Rect::make(0, 0, 3, 3)},
    {"CIMultiplyBlendMode", {0.38f, 0.404f, 0.096f, 0.9f}, kFg, kBg, Rect::make(0, 0, 3, 3)},
    {"CILightenBlendMode", {0.5f, 0.66f, 0.24f, 0.9f}, kFg, kBg, Rect::make(0, 0, 3, 3)},
    {"CIDarkenBlendMode", {0.46f, 0.42f, 0.12f, 0.9f}, kFg, kBg, Rect::make(0, 0, 3, 3)},
    {"CISourceAtopCompositing", {0.44f, 0.4f, 0.2f, 0.8f}, kClear, kBg, Rect::make(1, 1, 2, 2)},
    {"CIMinimumCompositing", {0.3f, 0.1f, 0.08f, 0.5f}, kClear, kClear, Rect::make(0, 0, 3, 3)},
    {"CIMaximumCompositing", {0.4f, 0.64f, 0.2f, 0.8f}, kFg, kBg, Rect::make(0, 0, 3, 3)},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BlendCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << c.name;
}

class BlendFormulaTest : public ::testing::TestWithParam<BlendCase> {};

// Two 2×2 squares offset by one unit give four kinds of pixel in a 3×3 render: both layers, either
// one alone, and neither.
TEST_P(BlendFormulaTest, FormulaAndExtentOnKnownPixels) {
    const BlendCase& c = GetParam();
    Image fg = Image::constantColor(0.6f, 0.2f, 0.4f, 0.5f).cropped(Rect::make(0, 0, 2, 2));
    Image bg = Image::constantColor(0.5f, 0.8f, 0.1f, 0.8f).cropped(Rect::make(1, 1, 2, 2));
    auto filter = Filter::make(c.name);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->name(), c.name);
    filter->setValue("inputImage", fg);
    filter->setValue("inputBackgroundImage", bg);
    auto out = filter->outputImage();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->extent(), c.extent);
    auto f = testRenderer().renderFloat(*out, Rect::make(0, 0, 3, 3), 3, 3);
    // The column comes first and then the row from the top. Pixel (0, 2) is therefore centred on
    // (0.5, 0.5), inside the foreground alone, and (2, 0) on (2.5, 2.5), inside the background
    // alone.
    expectPixel(floatAt(f, 3, 1, 1), c.overlap, "overlap");
    expectPixel(floatAt(f, 3, 0, 2), c.foregroundOnly, "foreground only");
    expectPixel(floatAt(f, 3, 2, 0), c.backgroundOnly, "background only");
    expectPixel(floatAt(f, 3, 2, 2), kClear, "neither");
}

// Dropping the first two characters turns "CIScreenBlendMode" into the test name
// "ScreenBlendMode". GoogleTest needs these names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllBlends, BlendFormulaTest, ::testing::ValuesIn(kBlendCases),
                         [](const auto& info) { return std::string(info.param.name).substr(2); });

// Two kinds of failure are kept apart: an unknown name gives no filter at all, while a known name
// with a missing or mistyped input gives a filter whose outputImage is empty.
TEST(FilterTest, UnknownNamesMissingAndMistypedInputsGiveNothing) {
    EXPECT_EQ(Filter::make("CIGaussianBlur"), nullptr);
    EXPECT_EQ(Filter::make(""), nullptr);
    Image a = Image::constantColor(1, 1, 1, 1);
    auto onlyForeground = Filter::make("CIScreenBlendMode", {{"inputImage", a}});
    EXPECT_FALSE(onlyForeground->outputImage().has_value());
    auto mistyped =
        Filter::make("CIMultiplyBlendMode", {{"inputImage", a}, {"inputBackgroundImage", 2.0}});
    EXPECT_FALSE(mistyped->outputImage().has_value());
    EXPECT_FALSE(Filter::make("CIPhotoEffectMono")->outputImage().has_value());
    EXPECT_FALSE(Filter::make("CIVignette")->outputImage().has_value());
    // The radius is optional, yet an image given in its place is not replaced by a default; it
    // makes the output fail.
    auto badRadius = Filter::make("CIVignette", {{"inputImage", a}, {"inputRadius", a}});
    EXPECT_FALSE(badRadius->outputImage().has_value());
}

// An empty image counts as a supplied input, unlike a missing one, and acts as a fully transparent
// layer. Screen then reduces to the background: s + b − s·b with s = 0 is b.
TEST(FilterTest, BlendingWithTheEmptyImageKeepsTheOtherLayer) {
    Image bg = Image::constantColor(0.5f, 0.8f, 0.1f, 0.8f).cropped(Rect::make(0, 0, 1, 1));
    auto screen =
        Filter::make("CIScreenBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", bg}});
    auto out = screen->outputImage();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->extent(), bg.extent());
    expectPixel(floatAt(testRenderer().renderFloat(*out, bg.extent(), 1, 1), 1, 0, 0), kBg,
                "screen");
    // Source-atop is confined to the background, so an empty background leaves nothing even though
    // the foreground has pixels.
    auto atop = Filter::make("CISourceAtopCompositing",
                             {{"inputImage", bg}, {"inputBackgroundImage", Image()}});
    EXPECT_TRUE(atop->outputImage()->isEmpty());
}

TEST(FilterTest, MonoTakesLumaAndKeepsAlpha) {
    Image c = Image::constantColor(0.2f, 0.4f, 0.6f, 0.5f).cropped(Rect::make(0, 0, 2, 2));
    auto mono = Filter::make("CIPhotoEffectMono", {{"inputImage", c}});
    auto out = mono->outputImage();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->extent(), c.extent());
    // The weights apply to the straight colour and the sum is then multiplied by alpha: 0.0598 +
    // 0.2348 + 0.0684 = 0.363, times 0.5 gives 0.1815 in each colour channel.
    float y = (0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f) * 0.5f;
    expectPixel(floatAt(testRenderer().renderFloat(*out, c.extent(), 2, 2), 2, 1, 1),
                {y, y, y, 0.5f}, "mono");
}

// Compares the falloff with its formula at several distances. Radius 9 makes the exponent 2·√9 =
// 6, so the middle stays flat and the darkening gathers near the corners.
TEST(FilterTest, VignetteDarkensWithDistanceFromTheCentre) {
    const double w = 120, h = 80, radius = 9, intensity = 1.2;
    Image grey = Image::constantColor(0.8f, 0.8f, 0.8f, 1).cropped(Rect::make(0, 0, w, h));
    auto vignette = Filter::make(
        "CIVignette",
        {{"inputImage", grey}, {"inputIntensity", intensity}, {"inputRadius", radius}});
    auto out = vignette->outputImage();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->extent(), grey.extent());
    auto f = testRenderer().renderFloat(*out, grey.extent(), 120, 80);
    // 1 − intensity · n^(2√radius), n the distance in half-diagonals.
    auto expected = [&](double x, double y) {
        double halfDiagonal = std::hypot(w, h) / 2;
        double n = std::hypot(x - w / 2, y - h / 2) / halfDiagonal;
        // The clamp matters because the intensity is above 1: at the corner pixel n is about
        // 0.990, n^6 about 0.944, and 1 − 1.2 · 0.944 is negative. At the middle of the top edge n
        // is about 0.548, which gives roughly 0.774.
        return 0.8 * std::max(0.0, 1 - intensity * std::pow(n, 2 * std::sqrt(radius)));
    };
    struct Probe {
        int i, j;
    };
    for (Probe p : {Probe{60, 40}, Probe{0, 0}, Probe{60, 0}, Probe{90, 50}, Probe{20, 70}}) {
        auto px = floatAt(f, 120, p.i, p.j);
        // The formula is taken at the pixel's centre, with the row turned into an upward y: row 0
        // of 80 lies at y = 79.5.
        EXPECT_NEAR(px[0], expected(p.i + 0.5, h - p.j - 0.5), 1e-5) << p.i << "," << p.j;
        EXPECT_FLOAT_EQ(px[3], 1);
    }
    EXPECT_LT(floatAt(f, 120, 0, 0)[0], floatAt(f, 120, 60, 0)[0]);
    EXPECT_LT(floatAt(f, 120, 60, 0)[0], floatAt(f, 120, 60, 30)[0]);
}

// The old film's settings: the middle of the picture stays readable, the corners go dark.
TEST(FilterTest, OldFilmVignetteKeepsTheCentralTwoThirdsAndDarkensTheCorners) {
    const int w = 192, h = 108;
    Image grey = Image::constantColor(0.6f, 0.6f, 0.6f, 1).cropped(Rect::make(0, 0, w, h));
    for (double intensity : {1.0, 1.2, 1.4}) {
        auto out = Filter::make(
                       "CIVignette",
                       {{"inputImage", grey}, {"inputIntensity", intensity}, {"inputRadius", 9.0}})
                       ->outputImage();
        auto f = testRenderer().renderFloat(*out, grey.extent(), w, h);
        // Starts above the grey level of 0.6, so the first pixel visited replaces it. The loops
        // leave out a sixth on each side, columns 32 to 159 and rows 18 to 89.
        float darkestInside = 1;
        for (int j = h / 6; j < h - h / 6; ++j)
            for (int i = w / 6; i < w - w / 6; ++i)
                darkestInside = std::min(darkestInside, floatAt(f, w, i, j)[0]);
        EXPECT_GE(darkestInside, 0.7f * 0.6f) << intensity;
        for (auto [i, j] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_LE(floatAt(f, w, i, j)[0], 0.3f * 0.6f) << intensity;
        // Halfway out along the diagonal it is hardly touched, past that it falls off.
        EXPECT_GT(floatAt(f, w, w / 4, h / 4)[0], 0.95f * 0.6f);
        // Guards against a plateau: the pixel a twelfth in from the corner must be strictly darker
        // than the one a sixth in.
        EXPECT_LT(floatAt(f, w, w / 12, h / 12)[0], floatAt(f, w, w / 6, h / 6)[0]);
    }
}

// An infinite extent has no centre or half-diagonal to measure from, and a NaN intensity has no
// usable result. Comparing nodes shows that the input itself is handed back, not a new image with
// equal pixels.
TEST(FilterTest, VignetteLeavesUnboundedOrBadInputsUnchanged) {
    Image infinite = Image::constantColor(1, 1, 1, 1);
    auto a = Filter::make("CIVignette", {{"inputImage", infinite}, {"inputIntensity", 1.0}});
    EXPECT_EQ(a->outputImage()->node(), infinite.node());
    Image finite = infinite.cropped(Rect::make(0, 0, 4, 4));
    auto b = Filter::make(
        "CIVignette",
        {{"inputImage", finite}, {"inputIntensity", std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_EQ(b->outputImage()->node(), finite.node());
}

// No centre is given, so the expected bands also pin the default one: a colour0 stripe starts at x
// = 150. Width 10 repeats the pair every 20 units, which puts colour0 at 130–140 and 150–160.
TEST(FilterTest, StripesAreEndlessVerticalBandsFromTheCentre) {
    auto stripes = Filter::make("CIStripesGenerator");
    stripes->setValue("inputColor0", FilterColor{1, 0, 0, 1});
    stripes->setValue("inputColor1", FilterColor{0, 0, 1, 0.5});
    stripes->setValue("inputWidth", 10.0);
    auto hard = stripes->outputImage();
    ASSERT_TRUE(hard.has_value());
    EXPECT_TRUE(hard->extent().isInfinite());
    // The row far below the origin shows that the bands do not depend on y.
    auto f = testRenderer().renderFloat(*hard, Rect::make(130, -1000, 40, 1), 40, 1);
    for (int i = 0; i < 40; ++i) {
        int x = 130 + i;
        bool first = (x >= 150 && x < 160) || (x >= 130 && x < 140);
        // The second colour is given straight and comes out premultiplied: blue 1 at alpha 0.5
        // becomes 0.5.
        Px expected = first ? Px{1, 0, 0, 1} : Px{0, 0, 0.5f, 0.5f};
        expectPixel(floatAt(f, 40, i, 0), expected, "x " + std::to_string(x));
    }
    // Sharpness 0: a smooth wave, pure colours only in the middle of each stripe.
    stripes->setValue("inputSharpness", 0.0);
    // The filter is asked again after the change, because the new sharpness has to show up in a
    // newly requested image.
    Image soft = *stripes->outputImage();
    // Renders a single pixel centred on x, so the value is taken at that coordinate itself.
    auto at = [&](double x) {
        return floatAt(testRenderer().renderFloat(soft, Rect::make(x - 0.5, 0, 1, 1), 1, 1), 1, 0,
                       0);
    };
    expectPixel(at(155), {1, 0, 0, 1}, "colour0 middle");
    expectPixel(at(165), {0, 0, 0.5f, 0.5f}, "colour1 middle");
    // At the border both colours count half, mixed premultiplied: red (1 + 0) / 2, blue (0 + 0.5)
    // / 2, alpha (1 + 0.5) / 2.
    expectPixel(at(160), {0.5f, 0, 0.25f, 0.75f}, "edge");
    EXPECT_GT(at(157)[0], at(159)[0]);
}

// A quarter turn carries x onto y, so the band over x from 0 to 4 becomes the one over y from 0 to
// 4. No colours are given, so the red channel also pins the defaults: 1 in even bands and 0 in odd
// ones.
TEST(FilterTest, StripesRotateIntoHorizontalBandsAndRejectBadWidths) {
    auto stripes =
        Filter::make("CIStripesGenerator", {{"inputWidth", 4.0}, {"inputCenter", Point{0, 0}}});
    Image horizontal =
        stripes->outputImage()->transformed(AffineTransform::rotation(1.5707963267948966));
    auto f = testRenderer().renderFloat(horizontal, Rect::make(0, 0, 3, 16), 3, 16);
    for (int j = 0; j < 16; ++j) {
        // Row 15 is centred on y = 0.5, in band 0, and row 0 on y = 15.5, in band 3.
        double y = 16 - j - 0.5;
        float expected = std::fmod(std::floor(y / 4), 2.0) == 0 ? 1.0f : 0.0f;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(floatAt(f, 3, i, j)[0], expected, 1e-6) << j;
    }
    // A bad width does not stop the filter from being made; it shows as a missing output.
    for (double bad : {0.0, -5.0, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        auto s = Filter::make("CIStripesGenerator", {{"inputWidth", bad}});
        EXPECT_FALSE(s->outputImage().has_value()) << bad;
    }
}

}  // namespace
}  // namespace vantro
