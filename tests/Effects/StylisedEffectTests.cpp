/*
 * Tests Glitch, OldFilmEffect and Black3Effect, the effects that place labels, draw at random or
 * split the frame into bands. Layout numbers are checked against worked sizes, while randomness
 * and the repeating strip are checked by comparing whole rendered buffers. Glitch gets its text
 * from a task on the main queue, so its text is empty until a test runs the queue by hand.
 */
#include <gtest/gtest.h>

#include "Effects/Black3Effect.h"
#include "Effects/Glitch.h"
#include "Effects/GlitchLayout.h"
#include "Effects/OldFilmEffect.h"
#include "EffectsTestSupport.h"
#include "Imaging/Random.h"

namespace vantro {
namespace {

class StylisedEffectTest : public testing::EffectsTest {};

TEST_F(StylisedEffectTest, GlitchLayoutOnALandscapeFrame) {
    // The labels stand 30 inside the margins of 80 and 45, so they keep 110 from the sides and 75
    // from the bottom and top. The camera label is 480 wide, a quarter of the frame, which is a
    // scale of 1.2 and a height of 84 × 1.2 = 100.8. The source label and the text are scaled to
    // that same height.
    GlitchLayout l = GlitchLayout::make({1920, 1080}, 80, 45, {400, 84}, {300, 70}, {150, 40});
    EXPECT_EQ(l.text, (Point{110, 75}));
    EXPECT_DOUBLE_EQ(400 * l.cameraScale, 480);
    EXPECT_DOUBLE_EQ(l.camera.x, 110);
    double cameraHeight = 84 * l.cameraScale;
    EXPECT_DOUBLE_EQ(l.camera.y + cameraHeight, 1080 - 75);
    EXPECT_DOUBLE_EQ(70 * l.sourceScale, cameraHeight);
    EXPECT_DOUBLE_EQ(40 * l.textScale, cameraHeight);
    EXPECT_DOUBLE_EQ(l.source.x + 300 * l.sourceScale, 1810);
    EXPECT_DOUBLE_EQ(l.source.y + 70 * l.sourceScale, 1080 - 75);
    // A text not rendered yet gets no scale rather than an infinite one.
    EXPECT_EQ(GlitchLayout::make({1920, 1080}, 80, 45, {400, 84}, {300, 70}, {}).textScale, 0);
}

TEST_F(StylisedEffectTest, GlitchTextArrivesThroughTheMainQueue) {
    Glitch glitch(1920, 1080);
    EXPECT_TRUE(glitch.imageText().isEmpty());
    ASSERT_TRUE(glitch.cameraImage());
    ASSERT_TRUE(glitch.sourceImage());
    queue->runPending();
    Image text = glitch.imageText();
    ASSERT_FALSE(text.isEmpty());
    // Two 17-pixel lines and a 5-pixel gap.
    EXPECT_GT(text.extent().height, 30);
    // 17 + 5 + 17 = 39 lies between the two bounds.
    EXPECT_LT(text.extent().height, 60);
    GlitchLayout l = glitch.layout();
    EXPECT_EQ(l.text, (Point{110, 75}));
    EXPECT_DOUBLE_EQ(glitch.cameraImage()->extent().width * l.cameraScale, 480);
    EXPECT_DOUBLE_EQ(l.source.x + glitch.sourceImage()->extent().width * l.sourceScale, 1810);
}

TEST_F(StylisedEffectTest, GlitchDroppedBeforeItsTextIsRendered) {
    auto glitch = std::make_unique<Glitch>(640, 360);
    glitch.reset();
    // The task posted by the constructor is still queued when the effect is gone. It has to run,
    // hence the count of 1, and find no object to write to.
    EXPECT_EQ(queue->runPending(), 1);
}

TEST_F(StylisedEffectTest, GlitchAndOldFilmDrawAfreshEveryCall) {
    Glitch glitch(320, 180);
    queue->runPending();
    OldFilmEffect film(320, 180);
    Image frame = testing::colourfulFrame(320, 180);
    // A fixed seed gives each run the same random sequence, so the comparison of the two drawings
    // cannot come out differently from run to run.
    seedRandom(5);
    for (const EffectType* e : std::initializer_list<const EffectType*>{&glitch, &film}) {
        auto a = testing::renderFrame(e->apply(frame, 1), 320, 180);
        auto b = testing::renderFrame(e->apply(frame, 1), 320, 180);
        EXPECT_NE(a->data, b->data);
    }
}

TEST_F(StylisedEffectTest, GlitchWithoutLabelsStillSplitsTheColours) {
    testing::TempDir partial;
    for (const char* name : {"green.png", "regblue.png"})
        std::filesystem::copy_file(testing::builtResources() + "/" + name, partial.file(name));
    setResourcesDirectory(partial.path().string());
    Glitch glitch(320, 180);
    Image frame = testing::colourfulFrame(320, 180);
    // The label images are not in the folder and the queue has not been run, so there is no text
    // either and nothing to draw over the frame.
    EXPECT_EQ(glitch.addHeadUpDisplay(frame).node(), frame.node());
    Image out = glitch.apply(frame, 0);
    EXPECT_NE(out.node(), frame.node());
    EXPECT_EQ(out.extent(), Rect::make(0, 0, 320, 180));
}

TEST_F(StylisedEffectTest, Black3BandsOnAPortraitFrame) {
    Black3Effect black3(1080, 1920);
    // A band is 0.325 of the long side, 0.325 × 1920 = 624, and the first starts after a hundredth
    // of it, 19.2. The middle band therefore starts at 19.2 + 624 = 643.2 and the last at 643.2 +
    // 624 = 1267.2; the two transforms move the middle band by 624 either way.
    Rect r = black3.cropedRect();
    EXPECT_DOUBLE_EQ(r.x, 0);
    EXPECT_NEAR(r.y, 643.2, 1e-9);
    EXPECT_DOUBLE_EQ(r.width, 1080);
    EXPECT_DOUBLE_EQ(r.height, 624);
    EXPECT_NEAR(r.y + black3.transformFirst().ty, 19.2, 1e-9);
    EXPECT_NEAR(r.y + black3.transformLast().ty, 1267.2, 1e-9);
    ASSERT_TRUE(black3.frameImage());
    Rect f = black3.frameImage()->extent();
    // The frame picture reaches 5 pixels beyond each edge, and apply still returns exactly the
    // frame's rectangle.
    EXPECT_NEAR(f.x, -5, 1e-9);
    EXPECT_NEAR(f.y, -5, 1e-9);
    EXPECT_NEAR(f.maxX(), 1085, 1e-9);
    EXPECT_NEAR(f.maxY(), 1925, 1e-9);
    Image out = black3.apply(testing::colourfulFrame(1080, 1920), 0.5);
    EXPECT_EQ(out.extent(), Rect::make(0, 0, 1080, 1920));
}

TEST_F(StylisedEffectTest, Black3BandsOnLandscapeAndSquareFrames) {
    Black3Effect landscape(1920, 1080);
    EXPECT_NEAR(landscape.cropedRect().x, 0.325 * 1920 + 19.2, 1e-9);
    EXPECT_DOUBLE_EQ(landscape.cropedRect().width, 0.325 * 1920);
    EXPECT_DOUBLE_EQ(landscape.transformLast().tx, 0.325 * 1920);
    Black3Effect square(1000, 1000);
    // A square frame stacks its bands vertically as a portrait one does: x stays 0 and the shift
    // is 0.325 × 1000 along y.
    EXPECT_DOUBLE_EQ(square.cropedRect().x, 0);
    EXPECT_DOUBLE_EQ(square.transformFirst().ty, -325);
}

TEST_F(StylisedEffectTest, Black3StripRepeatsEveryTwoSeconds) {
    // The phase is the time modulo 2, so 2 itself wraps to 0, and a time that is not a number
    // counts as 0.
    EXPECT_DOUBLE_EQ(Black3Effect::stripPhase(1.5), 1.5);
    EXPECT_DOUBLE_EQ(Black3Effect::stripPhase(3.5), 1.5);
    EXPECT_DOUBLE_EQ(Black3Effect::stripPhase(2), 0);
    EXPECT_EQ(Black3Effect::stripPhase(std::nan("")), 0);
    Black3Effect black3(320, 180);
    Image frame = testing::colourfulFrame(320, 180);
    auto a = testing::renderFrame(black3.apply(frame, 1.5), 320, 180);
    auto b = testing::renderFrame(black3.apply(frame, 3.5), 320, 180);
    // 2.25 has the phase 0.25, so the strip stands elsewhere than at 1.5.
    auto c = testing::renderFrame(black3.apply(frame, 2.25), 320, 180);
    EXPECT_EQ(a->data, b->data);
    EXPECT_NE(a->data, c->data);
}

}  // namespace
}  // namespace vantro
