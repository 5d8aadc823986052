#include "App/MusicTour.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "Core/RedactorMediator.h"
#include "Core/UserDefaults.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/MusicList/Views/CellMusicListScreen.h"
#include "Flows/MusicList/Views/CellMusicListScreenViewModel.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Flows/RedactorScreen/Views/Music/CircularProgressView.h"
#include "Flows/RedactorScreen/Views/Music/MusicView.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"
#include "Music/MemoryUserDefaults.h"
#include "Music/Sound.h"
#include "Music/SoundProvider.h"
#include "Platform/OnDemandResources.h"
#include "Platform/ResourceCache.h"

namespace vantro {
namespace {

void openClipWithoutHelp(Tour::Stage& stage) {
    stage.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    stage.defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true);
}

void openClip(Tour::Stage& stage) {
    stage.editor->openFile(stage.clip);
    // The player view may not exist right after openFile, hence the null test; a painted frame
    // shows that the clip is really on screen.
    Tour::waitFor([&] {
        return stage.editor->playerView() && stage.editor->playerView()->paintedFrames() > 0;
    });
}

// Null while no list is open, so callers test the result or wait for it.
MusicListScreen* listOf(Tour::Stage& stage) {
    return stage.editor->findChild<MusicListScreen*>();
}

MusicView* panelOf(Tour::Stage& stage) {
    return stage.editor->findChild<MusicView*>();
}

// Callers dereference the result without a test, so the row must already have been given its
// sound.
std::shared_ptr<Sound> trackOf(CellMusicListScreen* row) {
    return row->viewModel->sound().value();
}

}  // namespace

void MusicTour::configureCatalogue(const std::string& workFolder) {
    OnDemandResourcesOptions options;
    options.source = OnDemandResources::installedSource();
    // The cache lies inside the tour's folder: a WORKFOLDER of "work" gives "work/music-cache".
    // The defaults passed below live in memory.
    options.cacheFolder = workFolder + "/music-cache";
    SoundProvider::configure(OnDemandResources::create(options),
                             std::make_shared<MemoryUserDefaults>());
}

void MusicTour::addStates(std::vector<Tour::State>& states) {
    // The full list over the editor: one track downloaded and previewing.
    states.push_back({"music-list-previewing", openClipWithoutHelp,
                      [](Tour::Stage& s) {
                          openClip(s);
                          Tour::hubOf(s).openChooseMusic = true;
                          MusicListScreen* list = nullptr;
                          // The list is assigned inside the condition, so the pointer that met it
                          // can be used afterwards. More than two rows guarantee that row 1
                          // exists; if the wait fails, the action stops and the check does not
                          // pass.
                          if (!Tour::waitFor([&] {
                                  return (list = listOf(s)) && list->visibleCells().size() > 2;
                              }))
                              return;
                          CellMusicListScreen* row = list->visibleCells()[1];
                          // The track may already be in the cache. An unloaded one needs a first
                          // click to download and a second to preview; a downloaded one needs only
                          // the second, as another click would act on the preview.
                          if (trackOf(row)->state.value() == SoundState::unloaded) {
                              row->statusTrackView->click();
                              Tour::waitFor([&] {
                                  return trackOf(row)->state.value() == SoundState::downloaded;
                              });
                          }
                          row->statusTrackView->click();
                      },
                      [](Tour::Stage& s) {
                          MusicListScreen* list = listOf(s);
                          // The position test waits for the end of the slide-in: the list has
                          // arrived only when its top is at 0.
                          return list && list->pos().y() == 0 && list->visibleCells().size() > 2 &&
                                 trackOf(list->visibleCells()[1])->state.value() ==
                                     SoundState::playing;
                      },
                      200});
    // The music tab: one track applied (downloaded and laid under the video) and one shown
    // part-way through its download (the ring of that state; the installed pack arrives at once).
    states.push_back(
        {"music-tab-strip", openClipWithoutHelp,
         [](Tour::Stage& s) {
             openClip(s);
             Tour::hubOf(s).currentTabItem = ToolType::music;
             MusicView* panel = panelOf(s);
             // Cells 0 and 2 are used below, so three cells are the least that will do.
             if (!panel || panel->musicList->visibleCells().size() < 3)
                 return;
             auto cells = panel->musicList->visibleCells();
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             // The press reports the left button as held and the release reports none, since Qt's
             // buttons value is the state after the event.
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20),
                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(cells[0], &press);
             QApplication::sendEvent(cells[0], &release);
             // The first track must have got as far as playing before the third cell is changed.
             Tour::waitFor([&] { return cells[0]->sound->state.value() == SoundState::playing; });
             // Written straight into the sound with no download behind it, so the ring stays at
             // 0.42 and does not run on to the end.
             cells[2]->sound->state = SoundState::downloading;
             cells[2]->sound->progressValue = 0.42;
         },
         [](Tour::Stage& s) {
             MusicView* panel = panelOf(s);
             if (!panel || !panel->isVisible() || panel->musicList->visibleCells().size() < 3)
                 return false;
             auto cells = panel->musicList->visibleCells();
             // Both halves of the picture are needed: the frame around the applied track and the
             // ring on the third one.
             return cells[0]->hasActiveFrame() && cells[2]->progress->isVisible();
         },
         400});
}

}  // namespace vantro
