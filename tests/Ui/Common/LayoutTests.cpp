/*
 * Checks the choice of a value by screen height and the placing of widgets by anchors. Both
 * compare exact numbers worked out from a given screen or parent size.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/ScreenTable.h"
#include "support/QtTestApp.h"

namespace vantro {
namespace {

// Heights must match exactly: 845 gets the fallback 0, not the row for 844.
TEST(ScreenTableTest, PicksTheRowOfTheExactHeightElseOther) {
    struct Case {
        double height;
        int expected;
    };
    for (const Case& c : {Case{568, 1}, Case{844, 5}, Case{896, 0}, Case{845, 0}, Case{926, 7}}) {
        MainScreen::setSize(390, c.height);
        EXPECT_EQ(screenValue<int>({{568, 1}, {667, 2}, {736, 3}, {812, 4}, {844, 5}, {926, 7}}, 0),
                  c.expected)
            << c.height;
    }
    // The screen size is shared state, so it is put back for later tests.
    MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
}

TEST(AnchorLayoutTest, PlacesByEdgesSizesAndCentresAndFollowsConstantChanges) {
    test::qtTestApp();
    QWidget parent;
    parent.resize(390, 844);
    auto* layout = new AnchorLayout(&parent);
    auto* bottomBar = new QWidget;
    auto* hole = new QWidget;
    layout->addWidget(bottomBar, Anchors().withLeft(0).withRight(0).withBottom(0).withHeight(350));
    layout->addWidget(hole, Anchors().withCenterX().withBottom(64).withWidth(109).withHeight(109));
    layout->setGeometry(parent.rect());
    EXPECT_EQ(bottomBar->geometry(), QRect(0, 494, 390, 350));
    // Centred, x is (390 - 109) / 2 = 140.5, rounded to 141; y is 844 - 64 - 109 = 671.
    EXPECT_EQ(hole->geometry(), QRect(141, 671, 109, 109));

    layout->anchorsOf(hole)->bottom->setConstant(105);
    EXPECT_EQ(hole->geometry().bottom() + 1, 844 - 105);
}

}  // namespace
}  // namespace vantro
