/*
 * Pins the effect enumeration to a hand-written table: the number behind each case, its title,
 * icon name and timeline colour, and the order in which the cases are listed. The case none has no
 * row and is tested on its own, since it has no icon and a clear colour. The last test goes from
 * names to pictures and loads the icon of each selectable effect from the built resources.
 */
#include <gtest/gtest.h>

#include "Effects/Effect.h"
#include "EffectsTestSupport.h"

namespace vantro {
namespace {

struct Row {
    Effect effect;
    int ordinal;
    const char* title;
    const char* icon;
    int r, g, b;
};

// Row i must hold the effect at position i of selectableEffects(), because the order test compares
// the two index by index. A new selectable effect needs a row at its own position, and the counts
// 14 and 13 below change with it.
const Row kTable[] = {
    {Effect::glitch, 1, "Glitch", "glitch", 172, 0, 204},
    {Effect::colorMirror, 2, "Color Mirror", "colormirror1", 10, 132, 255},
    {Effect::colorMirror2, 3, "Color Mirror2", "colormirror2", 250, 0, 44},
    {Effect::snow, 4, "Snow", "snow", 100, 210, 255},
    {Effect::colorPop, 5, "Color Pop", "colorPop4", 251, 174, 66},
    {Effect::lights, 6, "Lights", "lights", 255, 214, 10},
    {Effect::space, 7, "Space", "space", 77, 0, 173},
    {Effect::flare, 8, "Flare", "flare", 255, 1, 153},
    {Effect::separate, 9, "Separate", "separate", 50, 215, 75},
    {Effect::black3, 10, "Black 3", "black3", 36, 142, 112},
    {Effect::colorPop9, 11, "Color Pop 9", "colorPop9", 255, 101, 86},
    {Effect::oldFilm, 12, "Old Film", "oldFilm3X", 95, 5, 148},
    {Effect::rainbow, 13, "Raindow", "rainbow", 250, 0, 44},
};

TEST(EffectEnumerationTest, CasesCarryTheirDisplayData) {
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(static_cast<int>(row.effect), row.ordinal);
        EXPECT_EQ(title(row.effect), row.title);
        EXPECT_EQ(iconName(row.effect), std::optional<std::string>(row.icon));
        Color c = timeLineColor(row.effect);
        // The table keeps channels as 0 to 255 while Color takes 0 to 1, so 10, 132, 255 becomes
        // about 0.04, 0.52, 1. The alpha is one half for each row.
        EXPECT_EQ(c, (Color{row.r / 255.0f, row.g / 255.0f, row.b / 255.0f, 0.5f}));
    }
}

TEST(EffectEnumerationTest, NoneHasNoTitleIconOrColour) {
    EXPECT_EQ(static_cast<int>(Effect::none), 0);
    EXPECT_EQ(title(Effect::none), "");
    EXPECT_FALSE(iconName(Effect::none));
    EXPECT_FALSE(icon(Effect::none));
    EXPECT_EQ(timeLineColor(Effect::none), Color::clear());
}

TEST(EffectEnumerationTest, AllCasesInDeclarationOrderAndThePickersThirteen) {
    ASSERT_EQ(allCases().size(), 14u);
    for (size_t i = 0; i < allCases().size(); ++i)
        EXPECT_EQ(static_cast<size_t>(allCases()[i]), i);
    const auto& items = selectableEffects();
    // Asserted, not expected: with more than 13 items the loop below would read past the end of
    // kTable.
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items.front(), Effect::glitch);
    EXPECT_EQ(items.back(), Effect::rainbow);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i], kTable[i].effect);
}

TEST(EffectEnumerationTest, IconsLoadFromTheResourceImages) {
    setResourcesDirectory(testing::builtResources());
    for (Effect e : selectableEffects()) {
        auto image = icon(e);
        ASSERT_TRUE(image) << title(e);
        EXPECT_GE(image->extent().width, 100) << title(e);
    }
}

}  // namespace
}  // namespace vantro
