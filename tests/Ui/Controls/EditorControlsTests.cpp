/*
 * Checks the editor screen's bottom controls, first as layout and then as a working part of a
 * session. The layout half builds an editor at several screen heights and compares the controls'
 * rectangle and stacking with what is expected. The other half opens a clip, holds the apply
 * button until a stroke begins, lets go, and follows the result through the hub into the undo
 * manager and back out with Ctrl+Z.
 */
#include <gtest/gtest.h>

#include "../Editor/EditorFixture.h"
#include "ControlsTestSupport.h"
#include "Engine/UndoManager.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ApplySpeedButton.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"
#include "Flows/RedactorScreen/Views/Save/SaveView.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"

namespace vantro {
namespace {

// The editor's step 4: the controls along the bottom at the table's height, under the save
// screen; a stroke from them reaches the session's undo history.
TEST(EditorControls, SitAtTheBottomUnderTheSaveScreenAndDriveTheSession) {
    struct Case {
        double height;
        int controlsHeight;
    };
    // The controls' top edge is the screen height less their own: 844 - 350 puts it at 494.
    for (const Case& c : {Case{844, 350}, Case{667, 299}, Case{600, 278}}) {
        test::EditorFixture editor(c.height);
        test::spinFor(20);
        auto* controls = editor.screen->bottomControlsView();
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(controls->geometry(),
                  QRect(0, static_cast<int>(c.height) - c.controlsHeight, 390, c.controlsHeight))
            << c.height;
        const auto siblings = editor.screen->children();
        // Qt stacks siblings in child-list order, so the lower index means the controls are
        // painted beneath the save view.
        EXPECT_LT(siblings.indexOf(controls), siblings.indexOf(editor.screen->saveView()));
        EXPECT_GT(controls->timeLine()->lineSegmentCount(), 0);
    }
    test::EditorFixture editor;
    ASSERT_TRUE(editor.open(editor.clip("controls-clip")));
    auto* controls = editor.screen->bottomControlsView();
    auto* apply = controls->speedControls()->layersContainer()->applyButton();
    editor.hub().isPlaying = true;
    ASSERT_TRUE(test::holdUntil(apply, QPointF(40, 40), [&] { return apply->isApplying(); }));
    // holdUntil has already let go, so the stroke is closed and counts as a second state; undoing
    // it leaves 1.
    EXPECT_EQ(editor.session->undoManager->speedStates().size(), 2u);
    EXPECT_TRUE(editor.hub().isSpeedUndoEnabled.value());
    test::keyClick(editor.screen.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.session->undoManager->speedStates().size(), 1u);
}

}  // namespace
}  // namespace vantro
