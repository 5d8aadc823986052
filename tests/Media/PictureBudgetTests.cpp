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

// Threads follow the cores at everyday sizes and the memory budget at the largest.
TEST(PictureBudget, EncoderAndDecoderThreadsStayWithinTheirMemory) {
    struct Case {
        int width, height, cores, encoder, decoder;
    };
    for (const Case& c :
         {Case{1920, 1080, 15, 15, 14}, Case{3840, 2160, 15, 13, 10}, Case{7680, 4320, 15, 3, 2},
          Case{7680, 4320, 2, 2, 1}, Case{320, 180, 1, 1, 0}}) {
        EXPECT_EQ(ff::budgetedEncoderThreads(c.width, c.height, c.cores), c.encoder)
            << c.width << "x" << c.height << " on " << c.cores;
        EXPECT_EQ(ff::budgetedDecoderThreads(c.width, c.height, c.cores - 1),
                  std::max(1, c.decoder))
            << c.width << "x" << c.height << " on " << c.cores;
    }
    // The budgets hold the threads' pictures.
    EXPECT_LE(int64_t{3} * 7680 * 4320 * 6, ff::kEncoderThreadBudgetBytes);
    EXPECT_LE(int64_t{2} * 7680 * 4320 * 3, ff::kDecoderThreadBudgetBytes);
}

}  // namespace
}  // namespace vantro
