// Gray recipes over a decoded picture render their planes from the picture's planes; what they
// give must stay within one level of the colour path (the RGBA render converted to 4:2:0, which
// is what the export wrote before).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Imaging/Filter.h"
#include "Imaging/PlanarPicture.h"
#include "Imaging/RenderPlan.h"
#include "Imaging/YuvConversion.h"
#include "ImagingTestSupport.h"
#include "support/YuvPlanes.h"

namespace vantro {
namespace {

using testing::largestDifference;
using testing::planesThroughColours;
using testing::testRenderer;
using testing::YuvPlanes;

// Gradients, a checker and chroma far out of gamut in places (colours clip), like the effect
// tests' picture; odd sizes have a last chroma sample covering one pixel.
Image decodedPicture(int w, int h, YuvMatrix matrix, bool fullRange) {
    struct Planes {
        std::vector<uint8_t> y, u, v;
    };
    auto planes = std::make_shared<Planes>();
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    planes->y.resize(static_cast<size_t>(w) * h);
    planes->u.resize(static_cast<size_t>(cw) * ch);
    planes->v.resize(planes->u.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            planes->y[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>(16 + (x * 219 / w + ((x / 8 + y / 8) % 2) * 40) % 220);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            planes->u[static_cast<size_t>(y) * cw + x] = static_cast<uint8_t>(16 + y * 224 / ch);
            planes->v[static_cast<size_t>(y) * cw + x] =
                static_cast<uint8_t>(x % 3 == 0 ? 128 : 240 - (x * 224 / cw + y) % 225);
        }
    auto picture = std::make_shared<PlanarPicture>();
    picture->width = w;
    picture->height = h;
    for (int i = 0; i < 3; ++i)
        picture->planes[i] = (i == 0 ? planes->y : i == 1 ? planes->u : planes->v).data();
    picture->strides[0] = w;
    picture->strides[1] = picture->strides[2] = cw;
    picture->matrix = matrix;
    picture->fullRange = fullRange;
    picture->owner = planes;
    return Image::fromPlanar(picture);
}

YuvPlanes exported(const Image& image, int w, int h) {
    YuvPlanes p(w, h);
    EXPECT_TRUE(testRenderer().renderYUV420(image, Rect::make(0, 0, w, h), w, h, p.y.data(), w,
                                            p.u.data(), p.cw, p.v.data(), p.cw));
    return p;
}

// The colour path: the RGBA render, converted a pair of rows at a time.
YuvPlanes throughColours(const Image& image, int w, int h) {
    auto rgba = testRenderer().render(image, Rect::make(0, 0, w, h), w, h);
    EXPECT_EQ(rgba->width, w);
    return planesThroughColours(*rgba);
}

Image mono(const Image& image) {
    return Filter::make(FilterName::photoEffectMono, {{"inputImage", image}})
        ->outputImage()
        .value();
}

Image vignette(const Image& image, double intensity, double radius) {
    return Filter::make(
               FilterName::vignette,
               {{"inputImage", image}, {"inputIntensity", intensity}, {"inputRadius", radius}})
        ->outputImage()
        .value();
}

// The old film's zoom: a margin off every side, scaled back to the frame.
Image zoomed(const Image& image, double w, double h) {
    const double tx = w * 45 / h, ty = 45, s = w / (w - 2 * tx);
    return image.cropped(Rect::make(tx, ty, w - 2 * tx, h - 2 * ty))
        .translated(-tx, -ty)
        .scaled(s, s);
}

struct Case {
    std::string name;
    std::function<Image(const Image&, double w, double h)> recipe;
    bool fromPlanes;  // rendered from the picture's planes
};

const Case kCases[] = {
    {"mono", [](const Image& f, double, double) { return mono(f); }, true},
    {"old film",
     [](const Image& f, double w, double h) { return vignette(zoomed(mono(f), w, h), 1.3, 9); },
     true},
    {"vignette under mono",
     [](const Image& f, double, double) { return mono(vignette(f, 0.8, 1)); }, true},
    {"mirrored, a brightening vignette over the mono",
     [](const Image& f, double, double) { return vignette(mono(f.oriented(2)), -0.5, 4); }, true},
    {"enlarged", [](const Image& f, double, double) { return mono(f).scaled(1.7, 1.7); }, true},
    // Not covering the output (transparent at the left): the colour path.
    {"moved", [](const Image& f, double, double) { return mono(f).translated(7.25, 0); }, false},
    // Two vignettes: the colour path.
    {"two vignettes",
     [](const Image& f, double, double) { return vignette(mono(vignette(f, 0.5, 1)), 1, 9); },
     false},
};

struct Picture {
    int width, height;
    YuvMatrix matrix;
    bool fullRange;
};

TEST(PlanarMonoTest, GrayRecipesStayWithinALevelOfTheColourPath) {
    const Picture pictures[] = {
        {640, 360, YuvMatrix::bt709, false},
        {203, 117, YuvMatrix::bt709, false},
        {321, 181, YuvMatrix::bt601, true},
    };
    for (const Picture& p : pictures) {
        const Image frame = decodedPicture(p.width, p.height, p.matrix, p.fullRange);
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name + " at " + std::to_string(p.width) + "x" +
                         std::to_string(p.height));
            const Image image = c.recipe(frame, p.width, p.height);
            auto plan = imaging::RenderPlan::compile(
                image.node(), AffineTransform{1, 0, 0, 1, 0, 0}, p.width, p.height, true);
            ASSERT_TRUE(plan);
            EXPECT_EQ(plan->planarMono().has_value(), c.fromPlanes);
            const YuvPlanes direct = exported(image, p.width, p.height);
            const YuvPlanes reference = throughColours(image, p.width, p.height);
            EXPECT_LE(largestDifference(direct, reference), 1);
        }
    }
}

TEST(PlanarMonoTest, PlanesDoNotDependOnTheThreadCount) {
    const Image image =
        vignette(zoomed(mono(decodedPicture(640, 360, YuvMatrix::bt709, false)), 640, 360), 1.2, 9);
    Renderer one(1), three(3);
    YuvPlanes a(640, 360), b(640, 360);
    for (auto [r, p] : {std::pair{&one, &a}, {&three, &b}})
        ASSERT_TRUE(r->renderYUV420(image, Rect::make(0, 0, 640, 360), 640, 360, p->y.data(), 640,
                                    p->u.data(), p->cw, p->v.data(), p->cw));
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.v, b.v);
}

}  // namespace
}  // namespace vantro
