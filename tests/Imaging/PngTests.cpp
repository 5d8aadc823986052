/*
 * Writes bitmaps to a temporary folder and reads them back, then tries files and bitmaps that
 * cannot work. Failure is reported by a null bitmap or a false return, not by an exception.
 */
#include <gtest/gtest.h>

#include "Imaging/Png.h"
#include "ImagingTestSupport.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

TEST(PngTest, RoundTripKeepsStraightAlphaAndRowOrder) {
    testing::TempDir dir;
    // Red follows the column and green the row, so swapped or flipped rows would show. Alpha falls
    // to 15 in the last column, where a trip through premultiplied bytes would lose colour
    // precision.
    auto src = testing::makePixels(7, 5, [](int x, int y) {
        return testing::Rgba8{uint8_t(30 * x), uint8_t(50 * y), 99, uint8_t(255 - 40 * x)};
    });
    ASSERT_TRUE(writePNG(dir.file("a.png"), *src));
    auto back = readPNG(dir.file("a.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 7);
    EXPECT_EQ(back->height, 5);
    EXPECT_EQ(back->data, src->data);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.png.partial")));
}

TEST(PngTest, FailuresGiveNothing) {
    testing::TempDir dir;
    EXPECT_EQ(readPNG(dir.file("missing.png")), nullptr);
    EXPECT_EQ(readPNG(testing::makeTextFile(dir, "text.png")), nullptr);
    auto src = PixelBuffer::make(2, 2);
    EXPECT_FALSE(writePNG(dir.file("no/such/folder/a.png"), *src));
    EXPECT_FALSE(writePNG(dir.file("empty.png"), PixelBuffer{}));
    auto shortData = PixelBuffer::make(4, 4);
    // Sixteen pixels need 64 bytes, so eight must be refused before they are read.
    shortData->data.resize(8);
    EXPECT_FALSE(writePNG(dir.file("short.png"), *shortData));
}

}  // namespace
}  // namespace vantro
