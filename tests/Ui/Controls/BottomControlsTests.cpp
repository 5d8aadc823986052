#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModelImpl.h"
#include "Engine/SegmentManager.h"
#include "Engine/UndoManager.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ApplySpeedButton.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/CircularSlider.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SliderLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModelImpl.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"
#include "Flows/RedactorScreen/Views/BottomControls/UndoButton.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBar.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"
#include "Flows/RedactorScreen/Views/Effect/EffectView.h"
#include "Flows/RedactorScreen/Views/TimeLine/SpeedColor.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineCells.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"

namespace vantro {
namespace {

// The bottom controls of a 390 × 844 screen in a window of their own, on a real session.
struct Controls {
    Controls() {
        window.resize(390, 844);
        controls = new BottomControlsView(session.session->viewModel, &window);
        controls->setGeometry(0, 844 - 350, 390, 350);
        window.show();
        test::spinFor(10);
        session.hub().haveAllViewsAdded = true;
    }
    void tapTab(int index) {
        auto* tab = controls->tabBarView()->controls()[index];
        test::press(tab, QPointF(10, 10));
        test::release(tab, QPointF(10, 10));
    }
    ApplySpeedButton* applyButton() const {
        return controls->speedControls()->layersContainer()->applyButton();
    }
    int paintedCells() const { return controls->timeLine()->lineSegmentViews()->paintedCount(); }
    test::Session session;
    QWidget window;
    BottomControlsView* controls = nullptr;
};

TEST(BottomControls, LaysOutTheTableOfTheScreenAndStartsOnTheSpeedPanel) {
    Controls c;
    auto* controls = c.controls;
    EXPECT_EQ(controls->speedControlsTop(), 0);
    EXPECT_EQ(controls->tabBarHeight(), 83);
    EXPECT_EQ(controls->speedControls()->geometry(), QRect(0, 0, 390, 390));
    EXPECT_EQ(controls->undoButton()->geometry(), QRect(390 - 23 - 46, 80, 46, 46));
    EXPECT_EQ(controls->tabBarView()->geometry(), QRect(0, 350 - 83, 390, 83));
    EXPECT_EQ(controls->timeLine()->geometry(), QRect(0, 0, 390, 60));
    EXPECT_TRUE(controls->speedControls()->isVisible());
    EXPECT_FALSE(controls->effectView()->isVisible());
    // Before any change the undo button is inactive-looking but enabled.
    EXPECT_FALSE(controls->undoButton()->showsActiveImage());
    EXPECT_TRUE(controls->undoButton()->isEnabled());
    EXPECT_TRUE(controls->tabBarView()->controls()[0]->isSelected());
    c.tapTab(1);
    test::spinFor(5);
    EXPECT_EQ(controls->effectView()->geometry(), QRect(0, 350 - 83 - 224, 390, 224));
}

TEST(BottomControls, InertWithoutAVideoAndHiddenBehindTheSaveScreen) {
    Controls c;
    auto* controls = c.controls;
    EXPECT_FALSE(controls->isUserInteractionEnabled());
    // A press where the apply button is lands on the window, not on the dial.
    const QPoint centre = c.applyButton()->mapTo(&c.window, c.applyButton()->rect().center());
    EXPECT_EQ(c.window.childAt(centre), nullptr);
    // Space does not hold the apply button without a video either.
    test::keyEvent(&c.window, QEvent::KeyPress, Qt::Key_Space);
    c.session.hub().startSpeedApplying.value();
    test::spinFor(250);
    EXPECT_FALSE(c.applyButton()->isApplying());
    test::keyEvent(&c.window, QEvent::KeyRelease, Qt::Key_Space);

    c.session.load(1.0);
    EXPECT_TRUE(controls->isUserInteractionEnabled());
    EXPECT_EQ(c.window.childAt(centre), c.applyButton());
    c.session.hub().isSaved = std::optional<bool>(false);
    EXPECT_FALSE(controls->isVisible());
    c.session.hub().isSaved = std::optional<bool>();
    EXPECT_TRUE(controls->isVisible());
}

TEST(BottomControls, TabsSwitchPanelsAndTheUndoButtonFollowsTheShownTab) {
    Controls c;
    auto& hub = c.session.hub();
    auto* undo = c.controls->undoButton();
    hub.isSpeedUndoEnabled = true;
    EXPECT_TRUE(undo->showsActiveImage());
    // An effect flag change while the speed tab is shown leaves the button alone.
    hub.isEffectUndoEnabled = false;
    EXPECT_TRUE(undo->showsActiveImage());

    c.tapTab(1);
    EXPECT_EQ(hub.currentTabItem.value(), ToolType::effect);
    EXPECT_TRUE(c.controls->effectView()->isVisible());
    EXPECT_FALSE(c.controls->speedControls()->isVisible());
    EXPECT_FALSE(undo->showsActiveImage());
    EXPECT_FALSE(undo->isEnabled());

    c.tapTab(2);
    EXPECT_FALSE(undo->isVisible());
    EXPECT_FALSE(c.controls->effectView()->isVisible());
    // Changes while on the music tab are not applied …
    hub.isSpeedUndoEnabled = false;
    hub.isSpeedUndoEnabled = true;
    hub.isSpeedUndoEnabled = false;
    c.tapTab(0);
    // … the speed tab shows the flag as it is now.
    EXPECT_TRUE(undo->isVisible());
    EXPECT_FALSE(undo->showsActiveImage());
    EXPECT_TRUE(c.controls->speedControls()->isVisible());
    EXPECT_TRUE(c.controls->tabBarView()->controls()[0]->isSelected());
    EXPECT_FALSE(c.controls->tabBarView()->controls()[2]->isSelected());

    // Tapping the shown tab again re-runs the switch (the button is refreshed).
    hub.isEffectUndoEnabled = true;
    c.tapTab(1);
    EXPECT_TRUE(undo->showsActiveImage());
    c.tapTab(1);
    EXPECT_TRUE(c.controls->effectView()->isVisible());
    EXPECT_TRUE(undo->showsActiveImage());

    // A tab chosen through the hub is highlighted too.
    hub.currentTabItem = ToolType::music;
    EXPECT_TRUE(c.controls->tabBarView()->controls()[2]->isSelected());
    EXPECT_FALSE(c.controls->tabBarView()->controls()[1]->isSelected());

    // Clearing the video selects the speed tab's control again.
    c.session.load(1.0);
    hub.videoAsset = nullptr;
    EXPECT_TRUE(c.controls->tabBarView()->controls()[0]->isSelected());
    EXPECT_FALSE(c.controls->tabBarView()->controls()[1]->isSelected());
    EXPECT_EQ(hub.currentTabItem.value(), ToolType::speed);
}

// The bar's tabs are the tool table's rows, in its order: tapping each selects its tool, and
// no raw value past the table names a tool.
TEST(BottomControls, TheTabsAreTheToolTablesRows) {
    Controls c;
    const auto& controls = c.controls->tabBarView()->controls();
    ASSERT_EQ(static_cast<size_t>(controls.size()), kToolCount);
    for (size_t i = 0; i < kToolCount; ++i) {
        SCOPED_TRACE(kToolTabs[i].name);
        EXPECT_EQ(controls[static_cast<qsizetype>(i)]->title().toStdString(), kToolTabs[i].name);
        c.tapTab(static_cast<int>(i));
        EXPECT_EQ(c.session.hub().currentTabItem.value(), kToolTabs[i].tool);
        EXPECT_EQ(toolTypeFromRaw(static_cast<int>(i)), kToolTabs[i].tool);
    }
    EXPECT_FALSE(toolTypeFromRaw(static_cast<int>(kToolCount)));
    EXPECT_FALSE(toolTypeFromRaw(-1));
}

TEST(BottomControls, UndoWithNothingToUndoKeepsTheHistory) {
    Controls c;
    c.session.load(1.0);
    auto& undo = *c.session.session->undoManager;
    const size_t speeds = undo.speedStates().size();
    c.controls->undoButton()->click();
    test::keyClick(&c.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.speedStates().size(), speeds);
    EXPECT_FALSE(c.session.hub().isSpeedUndoEnabled.value());
}

// The whole road of a speed stroke through the real engine and player.
TEST(BottomControls, HoldingApplyDuringPlaybackPaintsCellsAndReleasingRecordsAnUndoableSnapshot) {
    Controls c;
    c.session.load(3.0);
    auto& hub = c.session.hub();
    auto& undo = *c.session.session->undoManager;
    ASSERT_EQ(undo.speedStates().size(), 1u);  // taken when the video loaded
    EXPECT_FALSE(hub.isSpeedUndoEnabled.value());

    // The dial to the far left: 0.3×.
    auto* slider = c.controls->speedControls()->layersContainer()->sliderLayer()->slider();
    const QPoint left = test::dialPoint(slider->width(), -0.05);
    test::press(slider, left);
    test::release(slider, left);
    hub.isPlaying = true;
    test::spinFor(150);

    test::press(c.applyButton(), QPointF(30, 30));
    ASSERT_TRUE(test::waitUntil([&] { return hub.startSpeedApplying.value().has_value(); }, 1000));
    EXPECT_NEAR(*hub.startSpeedApplying.value(), 0.3, 1e-9);
    // Playback runs at the new speed and the strip paints behind the playhead.
    ASSERT_TRUE(test::waitUntil([&] { return c.paintedCells() >= 4; }, 5000));
    EXPECT_TRUE(hub.isPlaying.value());
    test::release(c.applyButton(), QPointF(300, 30));  // let go off the button
    EXPECT_FALSE(hub.startSpeedApplying.value().has_value());
    EXPECT_FALSE(hub.isPlaying.value());
    ASSERT_EQ(undo.speedStates().size(), 2u);
    const auto& colours = undo.speedStates().back()->timeLineSegmentColors;
    const int painted = c.paintedCells();
    EXPECT_EQ(std::count(colours.begin(), colours.end(), speedColor(0.3)), painted);
    EXPECT_TRUE(hub.isSpeedUndoEnabled.value());
    EXPECT_TRUE(c.controls->undoButton()->showsActiveImage());
    EXPECT_TRUE(c.controls->undoButton()->isEnabled());

    // The effect tab has its own (empty) history: the undo button is off there and the strip
    // shows no speed colours.
    c.tapTab(1);
    EXPECT_FALSE(c.controls->undoButton()->isEnabled());
    EXPECT_EQ(c.paintedCells(), 0);
    c.tapTab(0);
    EXPECT_EQ(c.paintedCells(), painted);

    // Ctrl+Z undoes it: the history, the flag and the strip go back.
    test::keyClick(&c.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.speedStates().size(), 1u);
    EXPECT_FALSE(hub.isSpeedUndoEnabled.value());
    EXPECT_EQ(c.paintedCells(), 0);
    EXPECT_FALSE(c.controls->undoButton()->isEnabled());

    // The redo arrow appears beside it; Ctrl+Shift+Z and Ctrl+Y each bring the stroke back:
    // its speeds, its colours and its position.
    auto* redo = c.controls->redoButton();
    EXPECT_TRUE(redo->isVisible());
    EXPECT_EQ(redo->geometry(), QRect(390 - 23 - 46 - 4 - 46, 80, 46, 46));
    const auto& stroke = *undo.speedRedoStates().back();
    for (auto key : {std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                     std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        test::keyClick(&c.window, key.first, key.second);
        ASSERT_EQ(undo.speedStates().size(), 2u);
        EXPECT_EQ(c.paintedCells(), painted);
        EXPECT_FALSE(redo->isVisible());
        std::vector<double> speeds;
        for (const auto& slice : c.session.session->segmentManager->segments()->slices())
            speeds.push_back(slice.speed);
        EXPECT_EQ(speeds, stroke.speeds);
        EXPECT_DOUBLE_EQ(c.session.session->playersManager->playerProgress().value(),
                         stroke.sliderRelativePosition);
        test::keyClick(&c.window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(redo->isVisible());
    }
    // The effect tab has nothing to redo.
    c.tapTab(1);
    EXPECT_FALSE(redo->isVisible());
    c.tapTab(0);
    EXPECT_TRUE(redo->isVisible());
    redo->click();
    EXPECT_EQ(undo.speedStates().size(), 2u);
}

// Half a second of video: five slices under 167 cells. A slow stroke held past its end stops
// with the video and still closes into one snapshot when let go.
TEST(BottomControls, AStrokeHeldPastTheEndOfAClipShorterThanASecondClosesOnRelease) {
    Controls c;
    c.session.load(0.5);
    auto& hub = c.session.hub();
    auto& undo = *c.session.session->undoManager;
    test::press(c.applyButton(), QPointF(30, 30));
    ASSERT_TRUE(test::waitUntil([&] { return hub.startSpeedApplying.value().has_value(); }, 1000));
    ASSERT_TRUE(test::waitUntil([&] { return !hub.isPlaying.value(); }, 5000));
    test::spinFor(100);
    EXPECT_EQ(c.paintedCells(), c.controls->timeLine()->lineSegmentCount());
    test::release(c.applyButton(), QPointF(30, 30));
    EXPECT_FALSE(hub.startSpeedApplying.value().has_value());
    EXPECT_EQ(undo.speedStates().size(), 2u);
    EXPECT_TRUE(c.controls->undoButton()->isEnabled());
    c.controls->undoButton()->click();
    EXPECT_EQ(undo.speedStates().size(), 1u);
    EXPECT_EQ(c.paintedCells(), 0);
}

TEST(BottomControls, SpaceHoldsTheApplyButtonAndSwitchingTabsMidStrokeClosesIt) {
    Controls c;
    c.session.load(2.0);
    auto& hub = c.session.hub();
    auto& undo = *c.session.session->undoManager;
    // The window's own Space shortcut (play/pause) gives way while the speed tab is shown.
    auto overridden = [&] {
        QKeyEvent so(QEvent::ShortcutOverride, Qt::Key_Space, Qt::NoModifier);
        so.ignore();
        QApplication::sendEvent(&c.window, &so);
        return so.isAccepted();
    };
    EXPECT_TRUE(overridden());
    c.tapTab(1);
    EXPECT_FALSE(overridden());
    c.tapTab(0);
    test::keyEvent(&c.window, QEvent::KeyPress, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return hub.startSpeedApplying.value().has_value(); }, 1000));
    EXPECT_TRUE(c.applyButton()->isApplying());
    // Ctrl+Z is refused while the stroke is open.
    test::keyClick(&c.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.speedStates().size(), 1u);
    hub.isPlaying = true;
    ASSERT_TRUE(test::waitUntil([&] { return c.paintedCells() >= 3; }, 5000));
    c.tapTab(1);  // the dial goes away under the held key
    EXPECT_FALSE(hub.startSpeedApplying.value().has_value());
    ASSERT_EQ(undo.speedStates().size(), 2u);
    // The snapshot has the stroke's own colours, not the effect tab's empty strip.
    const auto& colours = undo.speedStates().back()->timeLineSegmentColors;
    // The resting dial's speed, as it shows it.
    const auto slow = speedColor(SpeedControlsViewModelImpl::speedFactor(
        c.controls->speedControls()->layersContainer()->sliderLayer()->slider()->value()));
    EXPECT_GE(std::count(colours.begin(), colours.end(), slow), 3);
    EXPECT_EQ(c.paintedCells(), 0);  // the effect tab shows its own (empty) history
    test::keyEvent(&c.window, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(undo.speedStates().size(), 2u);
    EXPECT_FALSE(c.applyButton()->isApplying());
}

}  // namespace
}  // namespace vantro
