#include <gtest/gtest.h>

#include "Media/ffmpeg/FFmpegPictureBudget.h"

namespace vantro {
namespace {

// The export's pictures in flight stay within the byte budget wherever more than the minimum
// fits, and shrink to the minimum (not below) for large frames.
TEST(PictureBudget, PicturesInFlightFitTheBudget) {
    struct Case {
        int width, height;
        size_t queued;
        bool reuse;
    } cases[] = {{640, 360, 4, true},   {1920, 1080, 4, true},  {2560, 1440, 3, true},
                 {3840, 2160, 1, true}, {7680, 4320, 1, false}, {1, 1, 4, true}};
    for (const Case& c : cases) {
        ff::PictureSlots s = ff::pictureSlots(c.width, c.height);
        EXPECT_EQ(s.queued, c.queued) << c.width << "x" << c.height;
        EXPECT_EQ(s.reuse, c.reuse) << c.width << "x" << c.height;
        EXPECT_GE(s.pool, s.queued + 1);
        const int64_t bytes = int64_t{c.width} * c.height * 3 / 2;
        const int64_t inFlight = static_cast<int64_t>(2 * s.queued + s.pool) * bytes;
        if (s.queued > 1 || s.pool > 2) {
            EXPECT_LE(inFlight, ff::kPictureBudgetBytes) << c.width << "x" << c.height;
        }
    }
}

}  // namespace
}  // namespace vantro
