#pragma once

#include <memory>

#include "Engine/PlayersManager.h"

namespace vantro {

class AppStoreReview;
class MediaManager;
class RedactorMediator;
class RedactorScreenViewModel;
class RedactorScreenViewsFactory;
class SegmentManager;
class UndoManager;
class VideoCompositor;

// One editing session, built in the order that fixes how observers of the hub run: hub, undo
// manager, the shared media manager, slice timeline, playback manager, composition builder,
// views factory, view model. The editor screen and the headless renderer both build one.
class EditingSession {
  public:
    struct Options {
        PlayersManager::PlayerFactory playerFactory;     // Player::make when empty
        std::shared_ptr<MediaManager> mediaManager;      // MediaManagerImpl::shared() when empty
        std::shared_ptr<AppStoreReview> appStoreReview;  // none: no review is asked for
    };

    EditingSession() : EditingSession(Options{}) {}
    explicit EditingSession(Options options);

    // The parts, as the views and the renderer use them: through their interfaces.
    std::shared_ptr<RedactorMediator> redactorMediator;
    std::shared_ptr<UndoManager> undoManager;
    std::shared_ptr<MediaManager> mediaManager;
    std::shared_ptr<SegmentManager> segmentManager;
    std::shared_ptr<PlayersManager> playersManager;
    std::shared_ptr<VideoCompositor> videoCompositor;
    std::shared_ptr<RedactorScreenViewsFactory> viewsFactory;
    std::shared_ptr<RedactorScreenViewModel> viewModel;
};

}  // namespace vantro
