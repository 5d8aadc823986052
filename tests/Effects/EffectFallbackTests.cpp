/*
 * Runs the effects with little to work on: an empty resource folder, files with useless contents,
 * frames that are tiny or empty, and times that are negative, huge or not finite. A fallback is
 * recognised by node identity: an image with the frame's own node was handed back untouched, while
 * another node means that something was put on top. The resource folder is switched before the
 * effects are constructed, and the fixture points it back at the built one after each test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Effects/EffectFactory.h"
#include "EffectsTestSupport.h"

namespace vantro {
namespace {

class EffectFallbackTest : public testing::EffectsTest {};

TEST_F(EffectFallbackTest, MissingResourcesLeaveFramesUntouched) {
    testing::TempDir empty;
    setResourcesDirectory(empty.path().string());
    EffectFactory f(320, 180);
    queue->runPending();
    Image frame = testing::colourfulFrame(320, 180);
    for (Effect e : allCases()) {
        SCOPED_TRACE(title(e));
        Image out = f.effectFor(e)->apply(frame, 1.25);
        // The effects without resources still filter; the others give the frame back as it is.
        if (e == Effect::none || e == Effect::oldFilm)
            EXPECT_NE(out.node(), frame.node());
        else
            EXPECT_EQ(out.node(), frame.node());
    }
    for (Effect e : selectableEffects())
        EXPECT_FALSE(icon(e));
}

TEST_F(EffectFallbackTest, CorruptResourcesAreMissingOnes) {
    testing::TempDir broken;
    // The files exist but hold text, so this tests contents that cannot be decoded rather than
    // names that are absent.
    for (const char* name : {"colors4.png", "green.png", "red.png", "blue.png", "strip.png",
                             "snow.mov", "Raindow.png"})
        testing::makeTextFile(broken, name, 300);
    setResourcesDirectory(broken.path().string());
    EffectFactory f(320, 180);
    Image frame = testing::colourfulFrame(320, 180);
    for (Effect e :
         {Effect::colorPop, Effect::separate, Effect::black3, Effect::snow, Effect::rainbow})
        EXPECT_EQ(f.effectFor(e)->apply(frame, 0.5).node(), frame.node()) << title(e);
}

TEST_F(EffectFallbackTest, TinyAndEmptyFramesAndOddTimes) {
    const double inf = std::numeric_limits<double>::infinity();
    const double times[] = {0, 3.3, 1e12, -2, inf, -inf, std::nan("")};
    // The margins take 45 pixels at both ends of the shorter side, which uses up 90 or less
    // completely, so none of these sizes has a rectangle left to zoom into.
    for (Size s : {Size{90, 90}, Size{120, 90}, Size{40, 30}, Size{1, 1}, Size{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
        EffectFactory f(s.width, s.height);
        queue->runPending();
        // The 0x0 case gets an empty Image instead of a bitmap without pixels.
        Image frame = s.width > 0 ? testing::colourfulFrame(s.width, s.height) : Image();
        for (Effect e : allCases()) {
            for (double t : times) {
                Image out = f.effectFor(e)->apply(frame, t);
                if (s.width > 0) {
                    auto pixels = testing::renderFrame(out, s.width, s.height);
                    ASSERT_TRUE(pixels) << title(e);
                } else {
                    // No picture, nothing drawn: no footage or artwork where there is no frame.
                    EXPECT_TRUE(out.isEmpty()) << title(e) << " at " << t;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantro
