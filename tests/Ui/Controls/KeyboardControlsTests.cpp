#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "ControlsTestSupport.h"

#include "Core/RedactorMediator.h"
#include "Effects/Effect.h"
#include "Effects/EffectFactory.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/Common/FocusRing.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ApplySpeedButton.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/CircularSlider.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SliderLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"
#include "Flows/RedactorScreen/Views/BottomControls/UndoButton.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBar.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollection.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionCell.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"
#include "Flows/RedactorScreen/Views/Effect/EffectView.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineSeekArea.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"

namespace vantro {
namespace {

// The bottom controls of a 390 × 844 screen in an active window of their own, on a real session
// with a 2 s clip, worked with real key events (shortcut overrides included).
struct KeyboardControls {
    KeyboardControls() {
        KeyboardFocus::install();
        window.resize(390, 844);
        controls = new BottomControlsView(session.session->viewModel, &window);
        controls->setGeometry(0, 844 - 350, 390, 350);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
        session.hub().haveAllViewsAdded = true;
        session.load(2.0);
    }
    double position() {
        return session.session->viewModel->factory()->playersManager()->playerProgress().value();
    }
    TimeLineSeekArea* strip() const { return controls->timeLine()->findChild<TimeLineSeekArea*>(); }
    CircularSlider* dial() const {
        return controls->speedControls()->layersContainer()->sliderLayer()->slider();
    }
    test::Session session;
    QWidget window;
    BottomControlsView* controls = nullptr;
};

TEST(KeyboardControls, TheStripStepsBySlicesAndAClickAnywhereOnItSeeksThere) {
    KeyboardControls c;
    TimeLineSeekArea* strip = c.strip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->geometry(), c.controls->timeLine()->timeLineView()->geometry());
    strip->setFocus(Qt::TabFocusReason);
    // A 2 s clip: one slice of 0.1 s is 0.05 of it.
    struct Case {
        int key;
        double position;
    };
    const Case cases[] = {{Qt::Key_Right, 0.05},  {Qt::Key_Right, 0.10},  {Qt::Key_Left, 0.05},
                          {Qt::Key_PageUp, 0.55}, {Qt::Key_Home, 0.0},    {Qt::Key_Left, 0.0},
                          {Qt::Key_End, 1.0},     {Qt::Key_PageDown, 0.5}};
    for (const Case& k : cases) {
        QTest::keyClick(strip, static_cast<Qt::Key>(k.key));
        EXPECT_NEAR(c.position(), k.position, 0.002) << "after key " << k.key;
    }
    EXPECT_FALSE(c.session.hub().isPlaying.value());
    for (double at : {0.2, 0.75}) {
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(qRound(strip->width() * at), 20));
        EXPECT_NEAR(c.position(), at, 1.5 / strip->width());
    }
    // A click on the playhead's own handle seeks to the point under it too.
    QWidget* handle = c.controls->timeLine()->sliderView();
    const QPoint onHandle(handle->width() / 2 + 4, 30);
    const double expected =
        (handle->x() + onHandle.x() - c.controls->timeLine()->timeLineView()->x()) /
        double(strip->width());
    QTest::mouseClick(handle, Qt::LeftButton, {}, onHandle);
    EXPECT_NEAR(c.position(), expected, 1.5 / strip->width());
}

TEST(KeyboardControls, TheDialMovesWithItsKeysAndShowsTheFocusRingOnlyAfterTheKeyboard) {
    KeyboardControls c;
    CircularSlider* dial = c.dial();
    dial->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(FocusRing::target(), nullptr);  // focused by a click: no ring
    struct Case {
        int key;
        double value;
        const char* spoken;
    };
    const Case cases[] = {{Qt::Key_Home, 0.0, "0.30\u00d7"},  {Qt::Key_Right, 0.01, "0.31\u00d7"},
                          {Qt::Key_PageUp, 0.11, nullptr},    {Qt::Key_End, 1.0, "3.00\u00d7"},
                          {Qt::Key_Down, 0.99, "2.96\u00d7"}, {Qt::Key_PageDown, 0.89, nullptr}};
    for (const Case& k : cases) {
        QTest::keyClick(dial, static_cast<Qt::Key>(k.key));
        EXPECT_NEAR(dial->value(), k.value, 1e-9) << "after key " << k.key;
        if (k.spoken) {
            EXPECT_EQ(dial->valueText(), QString::fromUtf8(k.spoken));
        }
    }
    EXPECT_EQ(FocusRing::target(), dial);
    EXPECT_EQ(dial->property("focusRingShape").toString(), "circle");
    QTest::mouseClick(c.controls->undoButton(), Qt::LeftButton);
    EXPECT_EQ(FocusRing::target(), nullptr);
}

TEST(KeyboardControls, EnterHeldOnAFocusedTileHoldsItsEffectAndSpaceOnAFocusedTabChoosesIt) {
    KeyboardControls c;
    auto& hub = c.session.hub();
    const auto& tabs = c.controls->tabBarView()->controls();
    tabs[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs[0], Qt::Key_Right);  // the arrows move among the tabs …
    EXPECT_EQ(QApplication::focusWidget(), tabs[1]);
    EXPECT_EQ(hub.currentTabItem.value(), ToolType::speed);
    QTest::keyClick(tabs[1], Qt::Key_Space);  // … Space chooses one, and holds no speed
    EXPECT_EQ(hub.currentTabItem.value(), ToolType::effect);
    EXPECT_FALSE(hub.startSpeedApplying.value().has_value());
    EXPECT_FALSE(c.controls->speedControls()->layersContainer()->applyButton()->isPressPending());

    EffectCollection* row = c.controls->effectView()->collection();
    const auto& cells = row->cells();
    ASSERT_TRUE(test::waitUntil([&] { return row->viewModel()->effectFactory() != nullptr; }));
    cells[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cells[0], Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), cells.back());
    QTest::keyClick(cells.back(), Qt::Key_Left);
    QTest::keyClick(cells[cells.size() - 2], Qt::Key_Left);
    EffectCollectionCell* third = cells[cells.size() - 3];
    EXPECT_EQ(QApplication::focusWidget(), third);
    EXPECT_EQ(row->currentCell(), third);
    QTest::keyPress(third, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return hub.effectApplying.value() != nullptr; }, 3000));
    const Effect held = selectableEffects()[selectableEffects().size() - 3];
    EXPECT_EQ(hub.effectApplying.value(), row->viewModel()->effectFactory()->effectFor(held));
    QTest::keyRelease(third, Qt::Key_Return);
    EXPECT_EQ(hub.effectApplying.value(), nullptr);
    // A tap shorter than the hold paints nothing.
    QTest::keyClick(third, Qt::Key_Space);
    test::spinFor(EffectCollection::minimumPressDurationMs + 100);
    EXPECT_EQ(hub.effectApplying.value(), nullptr);
}

}  // namespace
}  // namespace vantro
