// An overlay's wholly transparent rows are skipped where an output row reads only them; the
// pictures must be the bytes of an overlay whose rows are all sampled.

#include <gtest/gtest.h>

#include <string>

#include "Imaging/Filter.h"
#include "Imaging/RenderPlan.h"
#include "ImagingTestSupport.h"

namespace vantro {
namespace {

using testing::makePixels;
using testing::Rgba8;
using testing::testRenderer;

constexpr int kWidth = 48, kHeight = 40;

// Bands of clear rows between coloured, partly transparent ones. With `marked`, each clear row
// has one opaque texel in the last column, which the crop below keeps out of every sample: the
// same picture, but no row is clear.
std::shared_ptr<PixelBuffer> overlay(bool marked) {
    return makePixels(kWidth, kHeight, [marked](int x, int y) {
        const bool clear = y < 9 || (y >= 17 && y < 23) || y >= 34;
        if (clear)
            return marked && x == kWidth - 1 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 0};
        return Rgba8{uint8_t(40 + 4 * x), uint8_t(200 - 5 * y), 90, uint8_t(120 + 3 * y)};
    });
}

Image composite(bool marked, const std::string& blend, double scaleY, double dy) {
    Image layer = Image::fromPixels(overlay(marked))
                      .cropped(Rect::make(0, 0, kWidth - 8, kHeight))
                      .scaled(1, scaleY)
                      .translated(0, dy);
    Image background = Image::fromPixels(makePixels(kWidth, kHeight, [](int x, int y) {
        return Rgba8{uint8_t(5 * x), uint8_t(6 * y), uint8_t(3 * x + 2 * y), 255};
    }));
    return Filter::make(blend, {{"inputImage", layer}, {"inputBackgroundImage", background}})
        ->outputImage()
        .value();
}

TEST(ClearRowsTest, SkippedRowsGiveTheBytesOfSampledOnes) {
    for (const char* blend : {"CIScreenBlendMode", "CIMultiplyBlendMode", "CISourceAtopCompositing",
                              "CIMinimumCompositing"}) {
        for (auto [scaleY, dy] : {std::pair{1.0, 0.0}, {1.0, 0.37}, {1.6, -3.25}, {0.7, 5.5}}) {
            SCOPED_TRACE(std::string(blend) + " scale " + std::to_string(scaleY) + " dy " +
                         std::to_string(dy));
            const Image skipped = composite(false, blend, scaleY, dy);
            const Image sampled = composite(true, blend, scaleY, dy);
            auto clearSteps = [](const Image& image) {
                auto plan = imaging::RenderPlan::compile(
                    image.node(), AffineTransform{1, 0, 0, 1, 0, 0}, kWidth, kHeight);
                int n = 0;
                for (const auto& step : plan->steps())
                    n += step.clearRows != nullptr;
                return n;
            };
            EXPECT_EQ(clearSteps(skipped), 1);
            EXPECT_EQ(clearSteps(sampled), 0);
            const Rect all = Rect::make(0, 0, kWidth, kHeight);
            auto a = testRenderer().render(skipped, all, kWidth, kHeight);
            auto b = testRenderer().render(sampled, all, kWidth, kHeight);
            EXPECT_EQ(a->data, b->data);
            EXPECT_EQ(testRenderer().renderFloat(skipped, all, kWidth, kHeight),
                      testRenderer().renderFloat(sampled, all, kWidth, kHeight));
        }
    }
}

}  // namespace
}  // namespace vantro
