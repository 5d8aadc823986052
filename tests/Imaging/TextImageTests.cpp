/*
 * Turns lines of text into an image and checks its extent, the ink it holds once rendered, and the
 * inputs that yield no image. The extent is measured first, because it supplies the size for the
 * render.
 */
#include <gtest/gtest.h>

#include "Core/Resources.h"
#include "Imaging/Renderer.h"
#include "Imaging/TextImage.h"
#include "ImagingTestSupport.h"

namespace vantro {
namespace {

std::string osdFont() {
    return std::string(VANTRO_TEST_RESOURCES_DIR) + "/vcr-osd.ttf";
}

TEST(TextImageTest, StacksFittedLinesWithTheGap) {
    auto one = renderTextImage({"6: 25 PM"}, osdFont(), 17, 5, 1, 1, 1, 1);
    auto two = renderTextImage({"6: 25 PM", "25. 04. 2020 Sat"}, osdFont(), 17, 5, 1, 1, 1, 1);
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(two.has_value());
    Rect e1 = one->extent(), e2 = two->extent();
    EXPECT_EQ(e1.x, 0);
    EXPECT_EQ(e1.y, 0);
    EXPECT_GE(e1.height, 17);
    EXPECT_EQ(e2.height, 2 * e1.height + 5);
    EXPECT_GT(e2.width, e1.width);  // the longer second line sets the width

    int w = static_cast<int>(e2.width), h = static_cast<int>(e2.height);
    auto px = testing::testRenderer().render(*two, e2, w, h);
    int inked = 0, gapInk = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto p = testing::pixelAt(*px, x, y);
            if (p[3] == 0)
                continue;
            // Partly covered edge pixels must be full white as well, because the bytes hold
            // straight colour and coverage shows only in alpha.
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[2], 255);
            ++inked;
            // Both lines are equally tall, so the gap starts e1.height rows from the top as well
            // as from the bottom.
            gapInk += y >= e1.height && y < e1.height + 5;
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(gapInk, 0);
}

TEST(TextImageTest, MissingFontEmptyTextOrBadSizesGiveNothing) {
    EXPECT_FALSE(renderTextImage({"x"}, "/no/such/font.ttf", 17, 5, 1, 1, 1, 1).has_value());
    EXPECT_FALSE(renderTextImage({}, osdFont(), 17, 5, 1, 1, 1, 1).has_value());
    EXPECT_FALSE(renderTextImage({""}, osdFont(), 17, 5, 1, 1, 1, 1).has_value());
    EXPECT_FALSE(renderTextImage({"x"}, osdFont(), 0, 5, 1, 1, 1, 1).has_value());
    EXPECT_FALSE(renderTextImage({"x"}, osdFont(), -3, 5, 1, 1, 1, 1).has_value());
    EXPECT_FALSE(renderTextImage({"x"}, osdFont(), 1e9, 5, 1, 1, 1, 1).has_value());
    // A negative gap is accepted, unlike a negative size.
    EXPECT_TRUE(renderTextImage({"x"}, osdFont(), 17, -4, 1, 1, 1, 1).has_value());
}

}  // namespace
}  // namespace vantro
