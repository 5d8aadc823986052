#include "App/ControlsTour.h"

#include <QApplication>
#include <QElapsedTimer>

#include "Core/RedactorMediator.h"
#include "Core/UserDefaults.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/UndoManager.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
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
#include "Flows/RedactorScreen/Views/Effect/EffectView.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineCells.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"

namespace vantro {

namespace {

// openClip tests this result for null; the other helpers use it unchecked and rely on openClip
// having waited for it.
BottomControlsView* controlsOf(Tour::Stage& s) {
    return s.editor->bottomControlsView();
}

int paintedCells(Tour::Stage& s) {
    return controlsOf(s)->timeLine()->lineSegmentViews()->paintedCount();
}

void withoutHelp(Tour::Stage& s) {
    s.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    s.defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true);
}

// Opens the clip and waits until its preview and thumbnails are up.
void openClip(Tour::Stage& s) {
    s.editor->openFile(s.clip);
    // The player and the controls are tested before use because they may not exist yet right after
    // openFile. The size test guards the access to image 9, and that image is tested too because a
    // list of ten can still hold null images.
    Tour::waitFor([&] {
        auto* player = s.editor->playerView();
        auto* controls = controlsOf(s);
        return player && player->paintedFrames() > 0 && controls &&
               controls->timeLine()->viewModel()->timeLineImages().value().size() == 10 &&
               !controls->timeLine()->viewModel()->timeLineImages().value()[9].isNull();
    });
}

// VALUE is a position on the dial, not a speed: the states named 0.3x and 3x pass 0.0 and 1.0.
void setDial(Tour::Stage& s, double value) {
    controlsOf(s)->speedControls()->layersContainer()->sliderLayer()->slider()->setValueByUser(
        value);
}

// Calls the tab bar's tap handler directly. INDEX is not range-checked; 1 opens the effect row.
void tapTab(Tour::Stage& s, int index) {
    auto* tabBar = controlsOf(s)->tabBarView();
    tabBar->tappedTabBar(tabBar->controls()[index]);
}

ApplySpeedButton* applyButton(Tour::Stage& s) {
    return controlsOf(s)->speedControls()->layersContainer()->applyButton();
}

// Holds the apply button at VALUE during playback until CELLS cells are painted.
void holdSpeed(Tour::Stage& s, double value, int cells) {
    // The dial is set before the press, so VALUE is already in place when the stroke begins.
    setDial(s, value);
    Tour::hubOf(s).isPlaying = true;
    // The button stays pressed when this returns: a caller that wants a finished stroke calls
    // pressEnded itself, and "speed-stroke-held" leaves it down on purpose.
    applyButton(s)->pressBegan();
    Tour::waitFor([&] { return paintedCells(s) >= cells; });
}

// Holds tile INDEX of the effect row during playback until CELLS more cells are painted.
void holdEffect(Tour::Stage& s, int index, int cells) {
    tapTab(s, 1);
    auto* row = controlsOf(s)->effectView()->collection();
    Tour::waitFor([row] { return row->artworkLoaded(); });
    const QPointF tile = row->layout().frameOfItem(index).center();
    Tour::hubOf(s).isPlaying = true;
    row->longPress(EffectCollection::PressState::began, tile);
    Tour::waitFor([&] { return paintedCells(s) >= cells; });
    row->longPress(EffectCollection::PressState::ended, tile);
}

}  // namespace

void appendControlsTourStates(std::vector<Tour::State>& list) {
    list.push_back({"speed-stroke-held", withoutHelp,
                    [](Tour::Stage& s) {
                        openClip(s);
                        Tour::hubOf(s).isPlaying = true;
                        Tour::waitFor([&] { return Tour::hubOf(s).isPlaying.value(); });
                        QElapsedTimer t;
                        t.start();
                        Tour::waitFor([&] { return t.elapsed() > 600; });
                        holdSpeed(s, 0.15, 30);
                    },
                    [](Tour::Stage& s) { return applyButton(s)->isApplying(); }, 100});
    list.push_back({"dial-0.3x", withoutHelp,
                    [](Tour::Stage& s) {
                        openClip(s);
                        setDial(s, 0.0);
                    },
                    [](Tour::Stage&) { return true; }, 200});
    list.push_back({"dial-3x", withoutHelp,
                    [](Tour::Stage& s) {
                        openClip(s);
                        setDial(s, 1.0);
                    },
                    [](Tour::Stage&) { return true; }, 200});
    list.push_back({"effect-picker", withoutHelp,
                    [](Tour::Stage& s) {
                        openClip(s);
                        tapTab(s, 1);
                    },
                    [](Tour::Stage& s) {
                        const auto* view = controlsOf(s)->effectView();
                        return view->isVisible() && view->collection()->artworkLoaded();
                    },
                    200});
    list.push_back({"timeline-speed-cells", withoutHelp,
                    [](Tour::Stage& s) {
                        openClip(s);
                        holdSpeed(s, 0.9, 40);
                        applyButton(s)->pressEnded();
                    },
                    [](Tour::Stage& s) {
                        return s.editor->viewModel()->undoManager()->speedStates().size() >= 2;
                    },
                    300});
    list.push_back({"redo-arrow", withoutHelp,
                    [](Tour::Stage& s) {
                        openClip(s);
                        holdSpeed(s, 0.9, 40);
                        applyButton(s)->pressEnded();
                        controlsOf(s)->tappedOnUndo();
                    },
                    [](Tour::Stage& s) {
                        auto* redo = controlsOf(s)->redoButton();
                        return redo && redo->isVisible();
                    },
                    300});
    list.push_back({"timeline-effect-cells", withoutHelp,
                    [](Tour::Stage& s) {
                        openClip(s);
                        holdEffect(s, 0, 45);
                    },
                    [](Tour::Stage& s) {
                        return s.editor->viewModel()->undoManager()->effectStates().size() >= 2;
                    },
                    300});
}

}  // namespace vantro
