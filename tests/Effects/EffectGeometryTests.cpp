/*
 * Checks the crop-and-zoom arithmetic through NoneEffect: margins are taken off the frame in its
 * own proportions, and the rectangle that is left is scaled up to fill the frame again. The
 * parameterised test compares the plain numbers, and the zoom tests then follow real pixels
 * through zoomIn and the renderer. Frames that the margins would use up come back as the same
 * node.
 */
#include <gtest/gtest.h>

#include "Effects/NoneEffect.h"
#include "EffectsTestSupport.h"

namespace vantro {
namespace {

using testing::pixelAt;
using testing::renderFrame;

// The shorter side loses 45 at each end and the longer side the same share of its own length. For
// 1920 × 1080 that is 45 × 1920 / 1080 = 80, which leaves 1760 × 990.
struct GeometryCase {
    double w, h;
    double translationX, translationY;
    double cropW, cropH;
};

class EffectGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(EffectGeometryTest, MarginsKeepTheFramesProportions) {
    const auto& c = GetParam();
    NoneEffect e(c.w, c.h);
    EXPECT_EQ(e.imageSize(), (Size{c.w, c.h}));
    EXPECT_DOUBLE_EQ(e.translationX(), c.translationX);
    EXPECT_DOUBLE_EQ(e.translationY(), c.translationY);
    EXPECT_DOUBLE_EQ(e.cropSize().width, c.cropW);
    EXPECT_DOUBLE_EQ(e.cropSize().height, c.cropH);
    // One factor serves both axes because the crop keeps the proportions: 1920 / 1760 and 1080 /
    // 990 are both about 1.09.
    EXPECT_DOUBLE_EQ(e.scale(), c.w / c.cropW);
}

INSTANTIATE_TEST_SUITE_P(Frames, EffectGeometryTest,
                         ::testing::Values(GeometryCase{1920, 1080, 80, 45, 1760, 990},
                                           GeometryCase{1080, 1920, 45, 80, 990, 1760},
                                           // A square frame takes the landscape branch.
                                           GeometryCase{1080, 1080, 45, 45, 990, 990}),
                         [](const auto& info) {
                             // The test framework accepts only letters, digits and underscores in
                             // these names and wants them distinct, so two cases must not share a
                             // size.
                             return std::to_string(int(info.param.w)) + "x" +
                                    std::to_string(int(info.param.h));
                         });

TEST(EffectZoomTest, ZoomCoversTheFrameWithItsCentre) {
    NoneEffect e(1920, 1080);
    // Red outside the kept rectangle 80…1840 × 45…1035, green inside.
    Image frame = testing::makeFrame(1920, 1080, [](int x, int y) {
        bool kept = x >= 80 && x < 1840 && y >= 45 && y < 1035;
        return std::array<uint8_t, 4>{static_cast<uint8_t>(kept ? 0 : 255),
                                      static_cast<uint8_t>(kept ? 255 : 0), 0, 255};
    });
    Image zoomed = e.zoomIn(frame);
    Rect ext = zoomed.extent();
    EXPECT_NEAR(ext.x, 0, 1e-9);
    EXPECT_NEAR(ext.y, 0, 1e-9);
    EXPECT_NEAR(ext.width, 1920, 1e-9);
    EXPECT_NEAR(ext.height, 1080, 1e-9);

    auto out = renderFrame(zoomed, 1920, 1080);
    ASSERT_TRUE(out);
    // Every output pixel comes from the kept rectangle (the edge pixels may blend in a sliver of
    // their outer neighbour through the bilinear sampling).
    int worstGreen = 255;
    // Five columns over the full height and five rows over the full width are enough: a zoom that
    // is too small or off centre lets the red in at an edge first.
    for (int y = 0; y < 1080; y += 1) {
        for (int x : {0, 1, 960, 1918, 1919})
            worstGreen = std::min(worstGreen, pixelAt(*out, x, y)[1]);
    }
    for (int x = 0; x < 1920; ++x) {
        for (int y : {0, 1, 540, 1078, 1079})
            worstGreen = std::min(worstGreen, pixelAt(*out, x, y)[1]);
    }
    // Above 200 of 255 means that at most about a fifth of a sampled pixel came from a red
    // neighbour.
    EXPECT_GT(worstGreen, 200);
    // The unzoomed frame does show the red margin at its edges.
    auto plain = renderFrame(frame, 1920, 1080);
    EXPECT_EQ(pixelAt(*plain, 0, 540)[0], 255);
    EXPECT_EQ(pixelAt(*plain, 960, 1079)[0], 255);
}

TEST(EffectZoomTest, SourcePixelsMapThroughTheScale) {
    NoneEffect e(1920, 1080);
    // A white column at source x = 1400 lands at (1400 − 80) × 1920 / 1760 = 1440.
    Image frame = testing::makeFrame(1920, 1080, [](int x, int) {
        uint8_t v = x == 1400 ? 255 : 0;
        return std::array<uint8_t, 4>{v, v, v, 255};
    });
    auto out = renderFrame(e.zoomIn(frame), 1920, 1080);
    // The scaled column is about 1.09 pixels wide and can be shared between neighbours, so the
    // brightest pixel is searched for and one pixel either way is accepted.
    int brightest = 0, at = -1;
    for (int x = 1300; x < 1600; ++x) {
        int v = pixelAt(*out, x, 540)[0];
        if (v > brightest) {
            brightest = v;
            at = x;
        }
    }
    EXPECT_NEAR(at, 1440, 1);
}

TEST(EffectZoomTest, FramesWithoutRoomForTheMarginsAreShownAsTheyAre) {
    // At 160 × 90 the margins are 80 and 45 and leave exactly 0 × 0, where a scale would divide by
    // zero; at 60 × 40 the rest would be negative.
    for (Size s : {Size{90, 90}, Size{160, 90}, Size{60, 40}, Size{0, 0}}) {
        NoneEffect e(s.width, s.height);
        // At least 1 × 1, so that the 0 × 0 effect also gets a real picture whose node can be
        // compared.
        Image frame = testing::solidFrame(std::max(1.0, s.width), std::max(1.0, s.height), 9, 9, 9);
        Image zoomed = e.zoomIn(frame);
        EXPECT_EQ(zoomed.node(), frame.node()) << s.width << "x" << s.height;
    }
}

}  // namespace
}  // namespace vantro
