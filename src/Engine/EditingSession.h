#pragma once

#include <memory>

#include "Engine/PlayersManagerImpl.h"

namespace vantro {

class AppStoreReview;
class MediaManager;
class RedactorMediator;
class RedactorScreenViewModelImpl;
class RedactorScreenViewsFactory;
class SegmentManagerImpl;
class UndoManager;
class VideoCompositorImpl;

// One editing session, built in the order that fixes how observers of the hub run: hub, undo
// manager, the shared media manager, slice timeline, playback manager, composition builder,
// views factory, view model. The editor screen and the headless renderer both build one.
class EditingSession {
  public:
    struct Options {
        PlayersManagerImpl::PlayerFactory playerFactory;  // Player::make when empty
        std::shared_ptr<MediaManager> mediaManager;       // MediaManagerImpl::shared() when empty
        std::shared_ptr<AppStoreReview> appStoreReview;   // none: no review is asked for
    };

    EditingSession() : EditingSession(Options{}) {}
    explicit EditingSession(Options options);

    std::shared_ptr<RedactorMediator> redactorMediator;
    std::shared_ptr<UndoManager> undoManager;
    std::shared_ptr<MediaManager> mediaManager;
    std::shared_ptr<SegmentManagerImpl> segmentManager;
    std::shared_ptr<PlayersManagerImpl> playersManager;
    std::shared_ptr<VideoCompositorImpl> videoCompositor;
    std::shared_ptr<RedactorScreenViewsFactory> viewsFactory;
    std::shared_ptr<RedactorScreenViewModelImpl> viewModel;
};

}  // namespace vantro
