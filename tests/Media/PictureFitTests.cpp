#include <gtest/gtest.h>

#include "Media/ffmpeg/FFmpegPictureConverter.h"

namespace vantro {
namespace {

// Pictures shrink to fit their box with their proportions; a box of the picture's own
// proportions, rounded to whole pixels, is filled exactly (the preview shows the picture at the
// box's size without resampling it again).
TEST(PictureFit, FitsWithinTheBoxAndFillsABoxOfItsOwnProportions) {
    struct Case {
        int width, height;
        double maxWidth, maxHeight;
        int outWidth, outHeight;
    } cases[] = {
        {1920, 1080, 390, 219, 390, 219},    // 389.3 wide by the height: the box's own shape
        {3840, 2160, 780, 439, 780, 439},    // the same at twice the pixels
        {1920, 1080, 390, 300, 390, 219},    // taller box: the height follows the width
        {1920, 1080, 300, 219, 300, 169},    // narrower box
        {1080, 1920, 219, 390, 219, 390},    // upright
        {640, 360, 1280, 720, 640, 360},     // never enlarged
        {1920, 1080, 0, 100, 178, 100},      // one side free
        {1920, 1080, 390.5, 219, 389, 219},  // a box of fractional width is not filled
        {1000, 10, 5, 5, 5, 1},              // at least one pixel
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ff::fitWithin(c.width, c.height, c.maxWidth, c.maxHeight, &w, &h);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height << " in " << c.maxWidth << "x"
                                 << c.maxHeight;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height << " in " << c.maxWidth << "x"
                                  << c.maxHeight;
    }
}

}  // namespace
}  // namespace vantro
