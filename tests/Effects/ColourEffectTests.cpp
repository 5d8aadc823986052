#include <gtest/gtest.h>

#include <limits>

#include "Effects/ColorMirrorEffect.h"
#include "Effects/ColorPop9Effect.h"
#include "Effects/RainbowEffect.h"
#include "Effects/SeparateEffect.h"
#include "EffectsTestSupport.h"
#include "Imaging/Random.h"

namespace vantro {
namespace {

class ColourEffectTest : public testing::EffectsTest {};

// The wave rises from 0 to 4 and falls back over a period of 8: 6 gives 8 - 6 = 2, and 12.25 is
// 4.25 into the second period, giving 3.75.
TEST_F(ColourEffectTest, RainbowPhaseIsATriangleWave) {
    const std::pair<double, double> table[] = {
        {0, 0}, {2.5, 2.5}, {4, 4}, {6, 2}, {8, 0}, {9.5, 1.5}, {12.25, 3.75},
    };
    for (auto [t, a] : table)
        EXPECT_DOUBLE_EQ(RainbowEffect::phase(t), a) << "t=" << t;
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(RainbowEffect::phase(bad), 0);
    // At this size neighbouring doubles lie much further apart than one period, so only the range
    // of the result is checked.
    EXPECT_GE(RainbowEffect::phase(1e300), 0);
    EXPECT_LE(RainbowEffect::phase(1e300), 4);
}

TEST_F(ColourEffectTest, RainbowOffsetOnAPortraitFrame) {
    RainbowEffect rainbow(1080, 1920);
    EXPECT_DOUBLE_EQ(rainbow.translationPart(), 1920 * 0.33 * 0.25);
    // The offset is the phase times translationPart: 4 * 158.4 = 633.6, a third of the height at
    // 0.33.
    EXPECT_NEAR(rainbow.offset(4), 633.6, 1e-9);
    EXPECT_NEAR(rainbow.offset(2.5), 2.5 * 158.4, 1e-9);
    ASSERT_TRUE(rainbow.rainbow());
    // The slid image keeps its full extent: the result is not cropped.
    Image out = rainbow.apply(testing::solidFrame(1080, 1920, 0, 0, 0), 4);
    EXPECT_NEAR(out.extent().maxY(), 1920 + 633.6, 1e-6);
}

TEST_F(ColourEffectTest, ColorPop9TilesThirds) {
    ColorPop9Effect pop(1920, 1080);
    EXPECT_DOUBLE_EQ(pop.pictureWidth(), 640);
    EXPECT_DOUBLE_EQ(pop.pictureHeight(), 360);
    ASSERT_TRUE(pop.color9());
    EXPECT_EQ(pop.color9()->extent(), Rect::make(0, 0, 1920, 1080));
    // Not zoomed: a frame with a marker at its bottom-left pixel shows it in every tile's corner.
    Image frame = testing::makeFrame(192, 108, [](int x, int y) {
        uint8_t v = x < 6 && y < 6 ? 255 : 0;
        return std::array<uint8_t, 4>{v, v, v, 255};
    });
    // Each tile is 64x36 here, and the 6x6 marker shrinks to about 2x2, still covering the tile's
    // corner pixel. A zoom about the centre would push it out of view.
    ColorPop9Effect small(192, 108);
    auto out = testing::renderFrame(small.apply(frame, 0), 192, 108);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_GT(testing::pixelAt(*out, i * 64, j * 36)[3], 0);
    }
    int marked = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            auto p = testing::pixelAt(*out, i * 64, j * 36);
            // The brightest channel is taken, so a tile whose tint leaves just one channel strong
            // still counts as marked.
            marked += std::max({p[0], p[1], p[2]}) > 60;
        }
    }
    EXPECT_EQ(marked, 9);
}

TEST_F(ColourEffectTest, SeparateWithoutShiftRecombinesTheFrame) {
    SeparateEffect separate(320, 180);
    Image frame = testing::colourfulFrame(320, 180);
    // The reference is the zoomed frame, not the plain one, because the effect enlarges the
    // picture even at shift 0. One level of difference per byte is allowed for rounding.
    auto expected = testing::renderFrame(separate.zoomIn(frame), 320, 180);
    auto actual = testing::renderFrame(separate.applyWithShift(frame, 0), 320, 180);
    int worst = 0;
    for (size_t i = 0; i < expected->data.size(); ++i)
        worst = std::max(worst, std::abs(int(expected->data[i]) - int(actual->data[i])));
    EXPECT_LE(worst, 1);
}

TEST_F(ColourEffectTest, SeparateJittersFromCallToCall) {
    SeparateEffect separate(320, 180);
    Image frame = testing::colourfulFrame(320, 180);
    // The seed makes the run repeatable. Both calls get the same frame and time, so a difference
    // can only come from state that moves on between them, such as the random sequence.
    seedRandom(11);
    auto a = testing::renderFrame(separate.apply(frame, 0), 320, 180);
    auto b = testing::renderFrame(separate.apply(frame, 0), 320, 180);
    EXPECT_NE(a->data, b->data);
}

TEST_F(ColourEffectTest, EachColorMirrorNeedsBothOfItsTints) {
    const std::pair<Effect, const char*> variants[] = {{Effect::colorMirror, "mirror1"},
                                                       {Effect::colorMirror2, "mirror3"}};
    for (const auto& [variant, onlyTint] : variants) {
        SCOPED_TRACE(onlyTint);
        EXPECT_TRUE(ColorMirrorEffect(320, 180, variant).orangeTint());
        testing::TempDir partial;
        std::filesystem::copy_file(testing::builtResources() + "/" + onlyTint + ".png",
                                   partial.file(std::string(onlyTint) + ".png"));
        setResourcesDirectory(partial.path().string());
        ColorMirrorEffect mirror(320, 180, variant);
        EXPECT_EQ(mirror.variant(), variant);
        EXPECT_FALSE(mirror.orangeTint());
        EXPECT_FALSE(mirror.blueTint());
        Image frame = testing::colourfulFrame(320, 180);
        EXPECT_EQ(mirror.apply(frame, 0).node(), frame.node());
        setResourcesDirectory(testing::builtResources());
    }
}

}  // namespace
}  // namespace vantro
