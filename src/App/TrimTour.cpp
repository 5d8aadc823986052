#include "App/TrimTour.h"

#include "Core/RedactorMediator.h"
#include "Core/UserDefaults.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"

namespace vantro {

void appendTrimTourStates(std::vector<Tour::State>& states) {
    // The tour's clip is 8 s long: 1.5 s and 2 s are cut, the playhead a second into what is kept.
    states.push_back({"trim-handles",
                      [](Tour::Stage& s) {
                          s.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
                          s.defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true);
                      },
                      [](Tour::Stage& s) {
                          s.editor->openFile(s.clip);
                          Tour::waitFor([&] {
                              return s.editor->playerView() &&
                                     s.editor->playerView()->paintedFrames() > 0;
                          });
                          auto& hub = Tour::hubOf(s);
                          hub.trimApplying = TrimRange{1.5, 6.0};
                          hub.isPlaying = false;
                          s.editor->viewModel()->factory()->playersManager()->seek(2.5 / 8.0);
                      },
                      [](Tour::Stage& s) {
                          return Tour::hubOf(s).trim.value().has_value() &&
                                 s.editor->playerView()->paintedFrames() > 0;
                      },
                      500});
}

}  // namespace vantro
