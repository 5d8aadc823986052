#include <gtest/gtest.h>

#include "Media/VideoSink.h"

namespace vantro {
namespace {

TEST(VideoGravity, PlacesTheContentInTheBounds) {
    struct Case {
        Size content, bounds;
        VideoGravity gravity;
        Rect expected;
    };
    const Case cases[] = {
        // 16:9 into a square: fit leaves bars above and below, fill cuts the sides.
        {{1920, 1080}, {400, 400}, VideoGravity::resizeAspect, {0, 87.5, 400, 225}},
        {{1920, 1080},
         {400, 400},
         VideoGravity::resizeAspectFill,
         {-155.55555555555554, 0, 711.1111111111111, 400}},
        {{1920, 1080}, {400, 400}, VideoGravity::resize, {0, 0, 400, 400}},
        // Portrait into landscape.
        {{1080, 1920}, {390, 219}, VideoGravity::resizeAspect, {195 - 61.59375, 0, 123.1875, 219}},
        {{1080, 1920},
         {390, 219},
         VideoGravity::resizeAspectFill,
         {0, 109.5 - 346.66666666666669, 390, 693.33333333333337}},
        // Same aspect: every gravity fills exactly.
        {{640, 360}, {1280, 720}, VideoGravity::resizeAspectFill, {0, 0, 1280, 720}},
        // Nothing to show: the bounds.
        {{0, 0}, {300, 200}, VideoGravity::resizeAspect, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        Rect r = videoGravityRect(c.content, c.bounds, c.gravity);
        EXPECT_NEAR(r.x, c.expected.x, 1e-9);
        EXPECT_NEAR(r.y, c.expected.y, 1e-9);
        EXPECT_NEAR(r.width, c.expected.width, 1e-9);
        EXPECT_NEAR(r.height, c.expected.height, 1e-9);
    }
}

}  // namespace
}  // namespace vantro
